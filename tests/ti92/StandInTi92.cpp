/*
 * Gathers the sender's bytes into packets and works out what the calculator would answer, leaving
 * the carrying of bytes to its caller. StandInReceive keeps an unfinished packet in the calc
 * between calls, so packets may arrive split or several at once. PacketSize tells it when one is
 * whole; Answer then checks the sum, appends the reply and moves Refused and Finished on.
 */
#include "tests/ti92/StandInTi92.h"

#include <cstdio>

namespace {

bool HasData(uint8_t command) {
  // VAR, XDP, SKP, SID, REQ, IND and RTS carry data and a checksum.
  return command == 0x06 || command == 0x15 || command == 0x36 || command == 0x47 || command == 0xA2 ||
         command == 0xB7 || command == 0xC9;
}

size_t PacketSize(const std::vector<uint8_t>& p) {
  // The length is not known before the fourth byte, so four is asked for first and the size is
  // worked out again as bytes arrive.
  if (p.size() < 4) return 4;
  if (!HasData(p[1])) return 4;
  // Header, data and checksum, the length low byte first: 03 00 gives 4 + 3 + 2 = 9.
  return 4 + (p[2] | p[3] << 8) + 2;
}

void Answer(StandInTi92& calc, std::vector<uint8_t> packet, std::vector<uint8_t>& reply) {
  const uint8_t me = calc.Options.Plus ? 0x88 : 0x89;
  auto send = [&](std::vector<uint8_t> bytes) {
    calc.Transcript += TranscriptLine("TI", bytes.data(), bytes.size()) + "\n";
    reply.insert(reply.end(), bytes.begin(), bytes.end());
  };
  const std::vector<uint8_t> ack = {me, 0x56, 0x00, 0x00};
  const uint8_t command = packet[1];
  bool sound = true;
  if (HasData(command)) {
    uint16_t sum = 0;
    const size_t length = packet[2] | packet[3] << 8;
    for (size_t i = 0; i < length; ++i) sum = static_cast<uint16_t>(sum + packet[4 + i]);
    // The sum is kept to 16 bits, as the two checksum bytes hold no more.
    sound = sum == (packet[4 + length] | packet[5 + length] << 8);
  }
  // The packet is already in the transcript by now, but Finished stays unset.
  if (calc.Options.Silent) return;
  if (!sound) {
    send({me, 0x5A, 0x00, 0x00});  // ERR: checksum error
    return;
  }
  switch (command) {
    case 0x06:  // VAR
    case 0xC9:  // RTS
      send(ack);
      if (calc.Options.Refuse) {
        // SKP with its three data bytes: rejection code 1 (the variable is refused).
        send({me, 0x36, 0x03, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00});
        // Makes the next ACK end the session; without it an ACK changes nothing.
        calc.Refused = true;
      } else {
        send({me, 0x09, 0x00, 0x00});  // CTS
      }
      break;
    case 0x56:  // ACK from the PC: of the CTS, or of the refusal
      if (calc.Refused) calc.Finished = true;
      break;
    case 0x15:  // XDP
      calc.Variable.assign(packet.begin() + 8, packet.end() - 2);
      send(ack);
      break;
    case 0x92:  // EOT
      send(ack);
      calc.Finished = true;
      break;
    default:
      break;
  }
}

}  // namespace

std::string TranscriptLine(const char* who, const uint8_t* bytes, size_t count) {
  std::string line = who;
  char hex[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
    line += hex;
  }
  return line;
}

void StandInReceive(StandInTi92& calc, const uint8_t* bytes, size_t count, std::vector<uint8_t>& reply) {
  for (size_t i = 0; i < count; ++i) {
    // Dropped bytes are counted too, so the index is a position in the whole stream and only one
    // byte is lost.
    const long index = calc.Received++;
    if (index == calc.Options.DropByte) continue;
    calc.Packet.push_back(bytes[i]);
    if (calc.Packet.size() < PacketSize(calc.Packet)) continue;
    std::vector<uint8_t> packet;
    // Leaves calc.Packet empty for the next packet.
    packet.swap(calc.Packet);
    calc.Transcript += TranscriptLine("PC", packet.data(), packet.size()) + "\n";
    Answer(calc, std::move(packet), reply);
  }
}
