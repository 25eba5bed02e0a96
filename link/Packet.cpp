/*
 * Writes and reads link packets, keeping a running 16-bit sum of the data in both directions. A
 * data packet goes out as header, data, checksum, in that order, because the header call sets the
 * sink and clears the sum that the others use. Reading is a state machine whose position is the
 * count of bytes taken so far.
 */
#include "link/Packet.h"

bool CommandHasData(uint8_t command) {
  switch (command) {
    case CommandVar:
    case CommandXdp:
    case CommandSkp:
    case CommandRts:
    case 0x47:  // SID: calculator id
    case 0xA2:  // REQ: request a variable
    case 0xB7:  // IND: request a variable index
      return true;
    default:
      return false;
  }
}

void PutShortPacket(ByteSink& sink, uint8_t machine, uint8_t command) {
  PutByte(sink, machine);
  PutByte(sink, command);
  PutLE16(sink, 0);
}

void PutPacketHeader(PacketOut& packet, ByteSink& sink, uint8_t machine, uint8_t command, uint16_t length) {
  packet.Sink = &sink;
  packet.Sum = 0;
  PutByte(sink, machine);
  PutByte(sink, command);
  PutLE16(sink, length);
}

void PutPacketData(PacketOut& packet, const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) packet.Sum = static_cast<uint16_t>(packet.Sum + bytes[i]);
  // The sum is already complete here; the bytes go out in pieces of at most 0x4000, so a count of
  // 0x9000 becomes 0x4000, 0x4000 and 0x1000.
  while (count > 0) {
    const int piece = count > 0x4000 ? 0x4000 : static_cast<int>(count);
    PutBytes(*packet.Sink, bytes, piece);
    bytes += piece;
    count -= static_cast<uint32_t>(piece);
  }
}

void PutPacketChecksum(PacketOut& packet) { PutLE16(*packet.Sink, packet.Sum); }

PacketInResult PacketInByte(PacketIn& packet, uint8_t byte) {
  const uint32_t at = packet.Have++;
  switch (at) {
    case 0:
      packet.Machine = byte;
      packet.Sum = 0;
      return PacketInResult::More;
    case 1:
      packet.Command = byte;
      return PacketInResult::More;
    case 2:
      packet.Length = byte;
      return PacketInResult::More;
    case 3:
      packet.Length = static_cast<uint16_t>(packet.Length | byte << 8);
      // Such a packet ends here whatever its length field says; a data command goes on to a
      // checksum even when its length is 0.
      if (!CommandHasData(packet.Command)) {
        packet.Have = 0;
        return PacketInResult::Complete;
      }
      return PacketInResult::More;
    default:
      break;
  }
  // With length 2, data bytes 01 02 arrive at 0 and 1 and sum to 3; the checksum bytes 03 00
  // follow at 2 and 3.
  const uint32_t data = at - 4;
  if (data < packet.Length) {
    if (data < PacketInKeep) packet.Data[data] = byte;
    packet.Sum = static_cast<uint16_t>(packet.Sum + byte);
    return PacketInResult::More;
  }
  if (data == packet.Length) {
    packet.Stored = byte;
    return PacketInResult::More;
  }
  packet.Stored = static_cast<uint16_t>(packet.Stored | byte << 8);
  // Cleared on a bad checksum too, so the next byte starts a new packet.
  packet.Have = 0;
  return packet.Stored == packet.Sum ? PacketInResult::Complete : PacketInResult::BadChecksum;
}
