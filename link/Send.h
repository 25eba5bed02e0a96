// Sending one variable to a TI-92 (or a TI-92 Plus / Voyage 200) as a pure
// state machine: the caller hands over the bytes the calculator sent and
// says when nothing came for `LinkSendWaitMs`; the machine answers with the
// bytes to send, into a ByteSink.  It does no input or output itself and
// holds no storage but its own fields, so the native programs (over the
// link libraries' cables) and the page (over WebUSB) send through it alike.
//
// A send:  PC VAR (TI-92 Plus: RTS)  ->  calculator ACK, then CTS (or SKP
// to refuse)  ->  PC ACK, XDP (four zero bytes, then the variable's data)
// ->  calculator ACK  ->  PC EOT  ->  calculator ACK.
#pragma once
#include <cstdint>

#include "link/Packet.h"
#include "system/ByteSink.h"

enum class LinkCalculator : uint8_t { Ti92, Ti92Plus };

// What a send came to.  `Sending` while it runs.
enum class LinkOutcome : uint8_t {
  Sending,
  Sent,
  Refused,    // the calculator answered SKP
  NoAnswer,   // nothing came within the wait
  Garbled,    // an answer that is no answer to what was sent
};

// The variable as the link sends it.  `FullName` is "folder\name" in the
// calculator's character set, as bytes (never re-encoded); `Data` the
// variable's data as stored in the file, without the file's checksum.
struct LinkVariable {
  const uint8_t* FullName = nullptr;
  int FullNameLength = 0;
  uint8_t Type = 0;
  const uint8_t* Data = nullptr;
  uint32_t Size = 0;
};

// The data packet carries four zero bytes before the data, and its length
// is 16 bits: the largest variable one packet takes.
constexpr uint32_t LinkVariableSizeMax = PacketDataMax - 4;
// The calculator takes a full name of at most 17 characters.
constexpr int LinkFullNameMax = 17;
// How long the machine waits for an answer unless told otherwise.
constexpr uint32_t LinkWaitMsDefault = 5000;

enum class LinkStep : uint8_t { AwaitHeaderAck, AwaitClear, AwaitDataAck, AwaitEndAck, Done };

struct LinkSender {
  LinkCalculator Calculator = LinkCalculator::Ti92;
  LinkVariable Variable;
  LinkStep Step = LinkStep::Done;
  LinkOutcome Outcome = LinkOutcome::Sending;
  uint32_t WaitMs = LinkWaitMsDefault;
  PacketIn Reply;
};

// Whether `variable` can go at all: a name of 1 to 17 bytes, data within
// LinkVariableSizeMax.  Check before starting; the machine trusts it.
bool LinkVariableSendable(const LinkVariable& variable);

// Starts a send: writes the variable header into `out`.
void LinkSendStart(LinkSender& sender, LinkCalculator calculator, const LinkVariable& variable,
                   uint32_t waitMs, ByteSink& out);
// Bytes from the calculator; writes what follows into `out`.  Bytes after
// the end are ignored.
LinkOutcome LinkSendReceive(LinkSender& sender, const uint8_t* bytes, int count, ByteSink& out);
// Nothing came for `sender.WaitMs` since the last bytes were sent or read.
LinkOutcome LinkSendTimedOut(LinkSender& sender);

// Every byte the PC sends for `variable`, from the header to the EOT: what
// a progress bar counts to.
uint32_t LinkSendTotalBytes(LinkCalculator calculator, const LinkVariable& variable);

// The outcome in words a user can act on, one line without a line break.
const char* LinkOutcomeText(LinkOutcome outcome);
