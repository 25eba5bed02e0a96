/*
 * Carries one variable through the link's handshake, one step per answer. LinkSendStart writes the
 * header; LinkSendReceive then assembles the calculator's bytes into packets and passes each whole
 * one to Answer, which checks it against the current step, writes what comes next and moves on.
 * End records the outcome and sets the step to Done, after which further bytes and timeouts change
 * nothing.
 */
#include "link/Send.h"

namespace {

uint8_t PcMachine(LinkCalculator calculator) {
  return calculator == LinkCalculator::Ti92Plus ? MachinePcToTi92Plus : MachinePcToTi92;
}

// The TI-92 takes the header as VAR; the TI-92 Plus as RTS, with a zero
// byte behind the name.
uint8_t HeaderCommand(LinkCalculator calculator) {
  return calculator == LinkCalculator::Ti92Plus ? CommandRts : CommandVar;
}
uint16_t HeaderLength(LinkCalculator calculator, const LinkVariable& variable) {
  // The 6 are four size bytes, the type and the name's length; a 9-byte name gives 15 on the TI-92
  // and 16 on the TI-92 Plus. PutHeader must write exactly this many data bytes.
  return static_cast<uint16_t>(6 + variable.FullNameLength + (calculator == LinkCalculator::Ti92Plus ? 1 : 0));
}

void PutHeader(const LinkSender& sender, ByteSink& out) {
  const LinkVariable& v = sender.Variable;
  PacketOut packet;
  PutPacketHeader(packet, out, PcMachine(sender.Calculator), HeaderCommand(sender.Calculator),
                  HeaderLength(sender.Calculator, v));
  const uint8_t head[6] = {static_cast<uint8_t>(v.Size), static_cast<uint8_t>(v.Size >> 8),
                           static_cast<uint8_t>(v.Size >> 16), static_cast<uint8_t>(v.Size >> 24),
                           v.Type, static_cast<uint8_t>(v.FullNameLength)};
  PutPacketData(packet, head, 6);
  PutPacketData(packet, v.FullName, static_cast<uint32_t>(v.FullNameLength));
  if (sender.Calculator == LinkCalculator::Ti92Plus) {
    // Counted in the packet's length but not in the name length byte sent above.
    const uint8_t zero = 0;
    PutPacketData(packet, &zero, 1);
  }
  PutPacketChecksum(packet);
}

void PutData(const LinkSender& sender, ByteSink& out) {
  const LinkVariable& v = sender.Variable;
  PacketOut packet;
  // The length covers the four zero bytes as well; it fits 16 bits only because Size is at most
  // 65531, and 65531 + 4 = 65535.
  PutPacketHeader(packet, out, PcMachine(sender.Calculator), CommandXdp, static_cast<uint16_t>(v.Size + 4));
  const uint8_t zeros[4] = {};
  PutPacketData(packet, zeros, 4);
  PutPacketData(packet, v.Data, v.Size);
  PutPacketChecksum(packet);
}

LinkOutcome End(LinkSender& sender, LinkOutcome outcome) {
  sender.Step = LinkStep::Done;
  sender.Outcome = outcome;
  return outcome;
}

// One whole answer from the calculator.
LinkOutcome Answer(LinkSender& sender, const PacketIn& reply, ByteSink& out) {
  const uint8_t pc = PcMachine(sender.Calculator);
  // Tested ahead of the step, so a refusal ends the send at whatever point it comes.
  if (reply.Command == CommandSkp) {
    // A refusal is acknowledged, so the calculator leaves its receiving state.
    PutShortPacket(out, pc, CommandAck);
    return End(sender, LinkOutcome::Refused);
  }
  switch (sender.Step) {
    case LinkStep::AwaitHeaderAck:
      // Leaving the switch by break, here and in the cases below, ends the send as Garbled.
      if (reply.Command != CommandAck) break;
      sender.Step = LinkStep::AwaitClear;
      return LinkOutcome::Sending;
    case LinkStep::AwaitClear:
      if (reply.Command != CommandCts) break;
      // The clear to send gets its own acknowledgement before the data packet; both go out in
      // answer to the one CTS.
      PutShortPacket(out, pc, CommandAck);
      PutData(sender, out);
      sender.Step = LinkStep::AwaitDataAck;
      return LinkOutcome::Sending;
    case LinkStep::AwaitDataAck:
      if (reply.Command != CommandAck) break;
      PutShortPacket(out, pc, CommandEot);
      sender.Step = LinkStep::AwaitEndAck;
      return LinkOutcome::Sending;
    case LinkStep::AwaitEndAck:
      if (reply.Command != CommandAck) break;
      return End(sender, LinkOutcome::Sent);
    case LinkStep::Done:
      return sender.Outcome;
  }
  return End(sender, LinkOutcome::Garbled);
}

}  // namespace

bool LinkVariableSendable(const LinkVariable& variable) {
  // These limits let the name's length fit its single byte and the data packet's length its 16
  // bits. Null data passes when Size is 0, since no byte is then read through it.
  return variable.FullName != nullptr && variable.FullNameLength >= 1 &&
         variable.FullNameLength <= LinkFullNameMax && variable.Size <= LinkVariableSizeMax &&
         (variable.Data != nullptr || variable.Size == 0);
}

void LinkSendStart(LinkSender& sender, LinkCalculator calculator, const LinkVariable& variable,
                   uint32_t waitMs, ByteSink& out) {
  // Also drops any half-read reply and the outcome of an earlier send.
  sender = LinkSender{};
  sender.Calculator = calculator;
  // Copies the pointers, not the bytes: the data is first read when the CTS arrives, so it must
  // stay in place until then.
  sender.Variable = variable;
  sender.WaitMs = waitMs;
  sender.Step = LinkStep::AwaitHeaderAck;
  PutHeader(sender, out);
}

LinkOutcome LinkSendReceive(LinkSender& sender, const uint8_t* bytes, int count, ByteSink& out) {
  // A packet may be split over several calls, since the partly read one stays in sender.Reply.
  // Once the step is Done, the rest of the bytes are left unread.
  for (int i = 0; i < count && sender.Step != LinkStep::Done; ++i) {
    switch (PacketInByte(sender.Reply, bytes[i])) {
      case PacketInResult::More:
        break;
      case PacketInResult::BadChecksum:
        return End(sender, LinkOutcome::Garbled);
      case PacketInResult::Complete:
        // The return value can be dropped because End stores any final outcome in the sender,
        // which is returned below.
        Answer(sender, sender.Reply, out);
        break;
    }
  }
  return sender.Outcome;
}

LinkOutcome LinkSendTimedOut(LinkSender& sender) {
  // A timeout that comes after the end must not overwrite the outcome already reached.
  if (sender.Step == LinkStep::Done) return sender.Outcome;
  return End(sender, LinkOutcome::NoAnswer);
}

uint32_t LinkSendTotalBytes(LinkCalculator calculator, const LinkVariable& variable) {
  // In order: header packet, ACK of the CTS, data packet, EOT. A 9-byte name and 100 data bytes on
  // the TI-92 give 21 + 4 + 110 + 4 = 139.
  return (4u + HeaderLength(calculator, variable) + 2u) + 4u + (4u + variable.Size + 4u + 2u) + 4u;
}

const char* LinkOutcomeText(LinkOutcome outcome) {
  switch (outcome) {
    case LinkOutcome::Sending:
      return "sending";
    case LinkOutcome::Sent:
      return "the calculator took the track";
    case LinkOutcome::Refused:
      return "the calculator refused the variable: a variable of that name may be locked or "
             "archived there, or its memory is full";
    case LinkOutcome::NoAnswer:
      return "the calculator does not answer: is it on, at the home screen, and the cable "
             "plugged in firmly at both ends?";
    case LinkOutcome::Garbled:
      return "the calculator's answer made no sense: is another program using the cable, or "
             "is the plug loose?";
  }
  return "";
}
