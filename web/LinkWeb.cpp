// The project's own sender (link/Send.h) for the page, as a small wasm
// module of its own: web/send.js puts a track file into `LinkWebImage`,
// starts a send, hands over what the SilverLink's IN endpoint gives and says
// when the wait ran out; the bytes to put on the OUT endpoint wait in
// `LinkWebOut`.  Fixed storage only: one send at a time.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "link/FileVariable.h"
#include "link/Send.h"
#include "trackfile/Decode.h"

namespace {

uint8_t Image[TrackFileSizeMax];
uint32_t ImageLength = 0;
uint8_t FullName[LinkFullNameBytes];
LinkVariable Variable;
LinkSender Sender;
// The largest burst the sender writes: the acknowledgement and the data packet.
uint8_t Out[4 + 4 + LinkVariableSizeMax + 4 + 2 + 64];
uint32_t OutCount = 0;
uint8_t In[64];

void OutWrite(void*, const uint8_t* bytes, int count) {
  for (int i = 0; i < count && OutCount < sizeof Out; ++i) Out[OutCount++] = bytes[i];
}
ByteSink OutSink{OutWrite, nullptr};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE uint8_t* LinkWebImage() { return Image; }
EMSCRIPTEN_KEEPALIVE uint32_t LinkWebImageCapacity() { return sizeof Image; }
EMSCRIPTEN_KEEPALIVE uint8_t* LinkWebOut() { return Out; }
EMSCRIPTEN_KEEPALIVE uint8_t* LinkWebIn() { return In; }
EMSCRIPTEN_KEEPALIVE uint32_t LinkWebInCapacity() { return sizeof In; }

// The file of `length` bytes now in LinkWebImage: 0 when it can be sent,
// else a FileVariableFault (see LinkWebFaultText).
EMSCRIPTEN_KEEPALIVE int LinkWebLoad(uint32_t length) {
  ImageLength = length > sizeof Image ? 0 : length;
  const FileVariableFault fault = FileVariable(Image, ImageLength, FullName, Variable);
  return static_cast<int>(fault);
}

EMSCRIPTEN_KEEPALIVE const char* LinkWebFaultText(int fault) {
  return FileVariableFaultText(static_cast<FileVariableFault>(fault));
}

// Every byte the send puts on the cable, for the progress bar.
EMSCRIPTEN_KEEPALIVE uint32_t LinkWebTotal(int plus) {
  return LinkSendTotalBytes(plus ? LinkCalculator::Ti92Plus : LinkCalculator::Ti92, Variable);
}

// Starts the send; returns the number of bytes waiting in LinkWebOut.
EMSCRIPTEN_KEEPALIVE uint32_t LinkWebStart(int plus, uint32_t waitMs) {
  OutCount = 0;
  LinkSendStart(Sender, plus ? LinkCalculator::Ti92Plus : LinkCalculator::Ti92, Variable, waitMs, OutSink);
  return OutCount;
}

// `count` bytes in LinkWebIn came from the calculator.  Returns the outcome
// (0 while sending); LinkWebOutCount says what waits to go out.
EMSCRIPTEN_KEEPALIVE int LinkWebReceive(int count) {
  OutCount = 0;
  if (count < 0 || count > static_cast<int>(sizeof In)) count = 0;
  return static_cast<int>(LinkSendReceive(Sender, In, count, OutSink));
}
EMSCRIPTEN_KEEPALIVE uint32_t LinkWebOutCount() { return OutCount; }

EMSCRIPTEN_KEEPALIVE int LinkWebTimedOut() { return static_cast<int>(LinkSendTimedOut(Sender)); }
EMSCRIPTEN_KEEPALIVE uint32_t LinkWebWaitMs() { return Sender.WaitMs; }
EMSCRIPTEN_KEEPALIVE const char* LinkWebOutcomeText(int outcome) {
  return LinkOutcomeText(static_cast<LinkOutcome>(outcome));
}

}  // extern "C"
