// A stand-in TI-92 for the link tests: it takes a variable as the calculator
// does (ACK, CTS, ACK, ACK), or refuses it (SKP), stays silent, or loses a
// byte it was sent, and keeps a transcript of every packet both ways.  Its
// packet reading is its own, apart from the sender's, so the two check each
// other.  Bytes in, bytes out; the programs around it carry them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct StandInOptions {
  bool Plus = false;       // a TI-92 Plus: answers with machine id 88
  bool Refuse = false;     // answers the variable header with SKP
  bool Silent = false;     // answers nothing at all
  long DropByte = -1;      // loses the byte with this index (from 0) of all it is sent
};

struct StandInTi92 {
  StandInOptions Options;
  std::vector<uint8_t> Packet;   // the packet being read
  long Received = 0;             // bytes received, the dropped one included
  std::string Transcript;        // one line per packet: "PC 09 06 ..." or "TI 89 56 00 00"
  bool Finished = false;         // the send ended (acknowledged EOT, or refusal acknowledged)
  bool Refused = false;          // SKP sent, waiting for its ACK
  std::vector<uint8_t> Variable; // the data of the last XDP, after its four zero bytes
};

// Bytes from the PC; appends the answer (if any) to `reply`.
void StandInReceive(StandInTi92& calc, const uint8_t* bytes, size_t count, std::vector<uint8_t>& reply);

// One line of a transcript: "PC " or "TI " and the bytes in hex.
std::string TranscriptLine(const char* who, const uint8_t* bytes, size_t count);
