// The project's own sender of one variable (link/), driven in-process
// against the stand-in TI-92: its bytes equal the transcripts recorded from
// the link libraries, and every way a send can end is reached and named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/FileVariable.h"
#include "link/Packet.h"
#include "link/Send.h"
#include "tests/RunProgram.h"
#include "tests/ti92/StandInTi92.h"

namespace {

const std::string GoldenDir = std::string(VELMORA_SOURCE_DIR) + "/tests/golden";

void Append(void* context, const uint8_t* bytes, int count) {
  static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), bytes,
                                                      bytes + count);
}

struct Session {
  std::vector<uint8_t> Image;
  uint8_t Name[LinkFullNameBytes] = {};
  LinkVariable Variable;
  LinkSender Sender;
  StandInTi92 Calc;
  std::vector<uint8_t> Sent;  // every byte the sender wrote
  LinkOutcome Outcome = LinkOutcome::Sending;
};

// Runs a whole send of `file` against the stand-in; the calculator's answers
// reach the sender `piece` bytes at a time.  A round in which the stand-in
// answers nothing counts as the wait running out.
void RunSend(Session& s, const std::string& file, LinkCalculator calculator, size_t piece) {
  const std::string bytes = ReadFileBytes(file);
  s.Image.assign(bytes.begin(), bytes.end());
  ASSERT_EQ(FileVariable(s.Image.data(), static_cast<uint32_t>(s.Image.size()), s.Name, s.Variable),
            FileVariableFault::None);
  std::vector<uint8_t> out;
  ByteSink sink{Append, &out};
  LinkSendStart(s.Sender, calculator, s.Variable, 1000, sink);
  for (int round = 0; round < 20 && s.Outcome == LinkOutcome::Sending; ++round) {
    s.Sent.insert(s.Sent.end(), out.begin(), out.end());
    std::vector<uint8_t> reply;
    StandInReceive(s.Calc, out.data(), out.size(), reply);
    out.clear();
    if (reply.empty()) {
      s.Outcome = LinkSendTimedOut(s.Sender);
      break;
    }
    for (size_t at = 0; at < reply.size(); at += piece) {
      const size_t n = std::min(piece, reply.size() - at);
      s.Outcome = LinkSendReceive(s.Sender, reply.data() + at, static_cast<int>(n), sink);
    }
  }
  s.Sent.insert(s.Sent.end(), out.begin(), out.end());
  StandInReceive(s.Calc, out.data(), out.size(), out);
}

TEST(LinkSender, SendsTheLinkLibrariesBytesForEveryRecordedTrack) {
  struct Case {
    const char* File;
    LinkCalculator Calculator;
    const char* Transcript;
  };
  const Case cases[] = {
      {"oval.92s", LinkCalculator::Ti92, "oval.92.transcript"},
      {"scribble.92s", LinkCalculator::Ti92, "scribble.92.transcript"},
      {"link/accents.92s", LinkCalculator::Ti92, "accents.92.transcript"},  // É é Σ as calculator bytes
      {"oval.92s", LinkCalculator::Ti92Plus, "oval.92p.transcript"},   // RTS instead of VAR
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{64}}) {
      SCOPED_TRACE(std::string(c.Transcript) + ", answers in pieces of " + std::to_string(piece));
      Session s;
      s.Calc.Options.Plus = c.Calculator == LinkCalculator::Ti92Plus;
      RunSend(s, GoldenDir + "/" + c.File, c.Calculator, piece);
      EXPECT_EQ(s.Outcome, LinkOutcome::Sent);
      EXPECT_TRUE(s.Calc.Finished);
      EXPECT_EQ(s.Calc.Transcript, ReadFileBytes(GoldenDir + "/link/" + c.Transcript));
      EXPECT_EQ(s.Sent.size(), LinkSendTotalBytes(c.Calculator, s.Variable));
      EXPECT_EQ(s.Calc.Variable, std::vector<uint8_t>(s.Variable.Data, s.Variable.Data + s.Variable.Size));
    }
  }
}

TEST(LinkSender, EachWayASendEndsIsReachedAndNamed) {
  struct Case {
    const char* What;
    StandInOptions Calc;
    LinkOutcome Outcome;
    const char* Words;
  };
  StandInOptions refuse, silent, drop;
  refuse.Refuse = true;
  silent.Silent = true;
  drop.DropByte = 30;  // inside the data packet: the calculator waits for a byte that never comes
  const Case cases[] = {
      {"refused", refuse, LinkOutcome::Refused, "refused"},
      {"silent", silent, LinkOutcome::NoAnswer, "does not answer"},
      {"a byte lost", drop, LinkOutcome::NoAnswer, "does not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Session s;
    s.Calc.Options = c.Calc;
    RunSend(s, GoldenDir + "/oval.92s", LinkCalculator::Ti92, 1);
    EXPECT_EQ(s.Outcome, c.Outcome);
    EXPECT_NE(std::string(LinkOutcomeText(s.Outcome)).find(c.Words), std::string::npos);
  }
  // The refusal is acknowledged, so the calculator leaves its receiving state.
  Session s;
  s.Calc.Options = refuse;
  RunSend(s, GoldenDir + "/oval.92s", LinkCalculator::Ti92, 1);
  EXPECT_TRUE(s.Calc.Finished);
  EXPECT_NE(s.Calc.Transcript.find("TI 89 36 03 00 01 00 00 01 00\nPC 09 56 00 00\n"), std::string::npos)
      << s.Calc.Transcript;
}

TEST(LinkSender, AnAnswerOutOfTurnOrWithABadChecksumIsGarbled) {
  struct Case {
    const char* What;
    std::vector<uint8_t> Answer;
  };
  const Case cases[] = {
      {"CTS before the ACK", {0x89, 0x09, 0x00, 0x00}},
      {"checksum error", {0x89, 0x5A, 0x00, 0x00}},
      {"EOT", {0x89, 0x92, 0x00, 0x00}},
      {"SKP with a wrong checksum", {0x89, 0x36, 0x03, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00}},
  };
  const uint8_t name[] = {'m', 'a', 'i', 'n', '\\', 'A'};
  const uint8_t data[] = {0, 3, 0, 0x2D};
  LinkVariable v{name, 6, 0x0C, data, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> out;
    ByteSink sink{Append, &out};
    LinkSender sender;
    LinkSendStart(sender, LinkCalculator::Ti92, v, 1000, sink);
    EXPECT_EQ(LinkSendReceive(sender, c.Answer.data(), static_cast<int>(c.Answer.size()), sink), LinkOutcome::Garbled);
    // Nothing more is sent, and later bytes and waits change nothing.
    const size_t sent = out.size();
    const uint8_t ack[] = {0x89, 0x56, 0x00, 0x00};
    EXPECT_EQ(LinkSendReceive(sender, ack, 4, sink), LinkOutcome::Garbled);
    EXPECT_EQ(LinkSendTimedOut(sender), LinkOutcome::Garbled);
    EXPECT_EQ(out.size(), sent);
  }
}

// A TI-92 file image with a variable of `size` data bytes and `name`.
std::vector<uint8_t> VariableFile(uint32_t size, const char* name) {
  std::vector<uint8_t> image(86 + size + 2, 0);
  const char folder[] = "main";
  std::copy(folder, folder + 4, image.begin() + 10);
  for (int i = 0; i < 8 && name[i]; ++i) image[64 + i] = static_cast<uint8_t>(name[i]);
  image[72] = 0x0C;
  const uint32_t length = static_cast<uint32_t>(image.size());
  for (int i = 0; i < 4; ++i) image[76 + i] = static_cast<uint8_t>(length >> (8 * i));
  return image;
}

TEST(FileVariable, TakesTheNameTheTypeAndTheDataAndRefusesWhatOnePacketCannotCarry) {
  struct Case {
    const char* What;
    uint32_t Size;
    const char* Name;
    FileVariableFault Fault;
  };
  const Case cases[] = {
      {"the largest variable one packet takes", LinkVariableSizeMax, "BIG", FileVariableFault::None},
      {"one byte more", LinkVariableSizeMax + 1, "BIG", FileVariableFault::TooLarge},
      {"the largest a track file may hold", 2 + 65535, "BIG", FileVariableFault::TooLarge},
      {"a name of 8 characters", 10, "ABCDEFGH", FileVariableFault::None},
      {"no name", 10, "", FileVariableFault::NoName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<uint8_t> image = VariableFile(c.Size, c.Name);
    uint8_t full[LinkFullNameBytes];
    LinkVariable v;
    EXPECT_EQ(FileVariable(image.data(), static_cast<uint32_t>(image.size()), full, v), c.Fault);
    if (c.Fault != FileVariableFault::None) {
      EXPECT_STRNE(FileVariableFaultText(c.Fault), "");
      continue;
    }
    EXPECT_TRUE(LinkVariableSendable(v));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.FullName), static_cast<size_t>(v.FullNameLength)),
              std::string("main\\") + c.Name);
    EXPECT_EQ(v.Type, 0x0C);
    EXPECT_EQ(v.Data, image.data() + 86);
    EXPECT_EQ(v.Size, c.Size);
  }
  // A size field that disagrees with the file, or a file too short for a variable.
  std::vector<uint8_t> image = VariableFile(10, "A");
  uint8_t full[LinkFullNameBytes];
  LinkVariable v;
  EXPECT_EQ(FileVariable(image.data(), static_cast<uint32_t>(image.size()) - 1, full, v), FileVariableFault::NotAFile);
  EXPECT_EQ(FileVariable(image.data(), 87, full, v), FileVariableFault::NotAFile);
}

}  // namespace
