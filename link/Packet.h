// Packets of the TI-68k calculators' link protocol: a machine id, a command
// id, a 16-bit little-endian length, and for the commands that carry data
// the data and a 16-bit little-endian checksum (the sum of the data bytes).
// Written through LE16 helpers into a ByteSink; read back one byte at a time.
#pragma once
#include <cstdint>

#include "system/ByteSink.h"

// Machine ids: who sends the packet to whom.
constexpr uint8_t MachinePcToTi92 = 0x09;
constexpr uint8_t MachineTi92ToPc = 0x89;
constexpr uint8_t MachinePcToTi92Plus = 0x08;  // TI-92 Plus and Voyage 200
constexpr uint8_t MachineTi92PlusToPc = 0x88;

// Command ids.
constexpr uint8_t CommandVar = 0x06;  // variable header
constexpr uint8_t CommandCts = 0x09;  // clear to send
constexpr uint8_t CommandXdp = 0x15;  // data packet
constexpr uint8_t CommandSkp = 0x36;  // skip: the receiver refuses
constexpr uint8_t CommandAck = 0x56;  // acknowledge
constexpr uint8_t CommandErr = 0x5A;  // checksum error, send again
constexpr uint8_t CommandEot = 0x92;  // end of transmission
constexpr uint8_t CommandRts = 0xC9;  // request to send (the TI-92 Plus's variable header)

// The length field is 16 bits: a packet carries at most this much data.
constexpr uint32_t PacketDataMax = 65535;

// Whether packets of `command` carry data and a checksum after the length.
bool CommandHasData(uint8_t command);

// A packet without data: machine, command, length 00 00.
void PutShortPacket(ByteSink& sink, uint8_t machine, uint8_t command);

// A packet with data, written in pieces: the header, the data (in as many
// calls as the caller likes, `length` bytes in all), then the checksum.
struct PacketOut {
  ByteSink* Sink = nullptr;
  uint16_t Sum = 0;
};
void PutPacketHeader(PacketOut& packet, ByteSink& sink, uint8_t machine, uint8_t command, uint16_t length);
void PutPacketData(PacketOut& packet, const uint8_t* bytes, uint32_t count);
void PutPacketChecksum(PacketOut& packet);

// A packet read one byte at a time.  The first PacketInKeep data bytes are
// kept; the rest only count towards the checksum.
constexpr int PacketInKeep = 16;
struct PacketIn {
  uint8_t Machine = 0;
  uint8_t Command = 0;
  uint16_t Length = 0;
  uint8_t Data[PacketInKeep] = {};
  uint32_t Have = 0;      // bytes of this packet read so far
  uint16_t Sum = 0;       // sum of the data bytes read so far
  uint16_t Stored = 0;    // the checksum as sent
};
enum class PacketInResult : uint8_t { More, Complete, BadChecksum };
PacketInResult PacketInByte(PacketIn& packet, uint8_t byte);
