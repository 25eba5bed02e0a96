// The mouse driver's requests and the mouse services over them, driven in
// process: host input through PostPointer/PostButtons, requests through
// MouseInterrupt or the services.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/ScriptHost.h"
#include "machine/MouseDriver.h"
#include "mouse/Mouse.h"

namespace {

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ScriptHostLoad(""));  // no scripted input: only what the test posts
    ResetMouseDriverForTests();
  }

  static MouseRegisters Request(MouseFunction function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    MouseRegisters regs;
    regs.AX = FunctionNumber(function);
    regs.BX = bx;
    regs.CX = cx;
    regs.DX = dx;
    MouseInterrupt(regs);
    return regs;
  }
  // Folds in one pending input change (function 3 folds one per request).
  static MouseRegisters Poll() { return Request(MouseFunction::PositionAndButtons); }
};

TEST_F(MouseTest, ShowCounterShowsAtZeroAndAShowNeverRaisesItAboveZero) {
  struct Step {
    MouseFunction Function;
    int16_t Counter;
  };
  constexpr MouseFunction Reset = MouseFunction::Reset, Show = MouseFunction::ShowCursor,
                          Hide = MouseFunction::HideCursor;
  const std::vector<Step> steps = {
      {Reset, -1}, {Show, 0}, {Show, 0}, {Hide, -1}, {Hide, -2}, {Show, -1}, {Show, 0}, {Reset, -1},
  };
  for (const Step& step : steps) {
    Request(step.Function);
    EXPECT_EQ(MouseDriver().ShowCounter, step.Counter) << "after function " << FunctionNumber(step.Function);
  }
}

TEST_F(MouseTest, ANumberOfNoFunctionLeavesTheRegistersAsTheyAre) {
  for (uint16_t number : {4, 6, 9, 0x21, 0xFFFF}) {
    MouseRegisters regs;
    regs.AX = number;
    regs.BX = 1, regs.CX = 2, regs.DX = 3;
    MouseInterrupt(regs);
    EXPECT_EQ(regs.AX, number);
    EXPECT_EQ(regs.BX, 1);
    EXPECT_EQ(regs.CX, 2);
    EXPECT_EQ(regs.DX, 3);
  }
}

TEST_F(MouseTest, ResetHidesCursorClearsPressesTakesWholeDisplayAndCentresPointer) {
  Request(MouseFunction::HorizontalRange, 0, 10, 100);
  Request(MouseFunction::VerticalRange, 0, 10, 100);
  PostPointer(50, 60);
  PostButtons(ButtonLeft);
  Poll();
  Request(MouseFunction::ShowCursor);
  const MouseRegisters answer = Request(MouseFunction::Reset);
  EXPECT_EQ(answer.AX, MouseInstalled);
  const MouseDriverState& driver = MouseDriver();
  EXPECT_EQ(driver.ShowCounter, -1);
  EXPECT_EQ(driver.Presses[0], 0);
  EXPECT_EQ(driver.MinX, 0);
  EXPECT_EQ(driver.MaxX, 639);
  EXPECT_EQ(driver.MinY, 0);
  EXPECT_EQ(driver.MaxY, 479);
  const MouseRegisters position = Poll();
  EXPECT_EQ(position.CX, 320);
  EXPECT_EQ(position.DX, 240);
}

TEST_F(MouseTest, PressCountsArePerButtonSinceTheLastRequestAndThenCleared) {
  for (uint8_t state : {ButtonLeft, uint8_t{0}, ButtonLeft, uint8_t{ButtonLeft | ButtonRight}, uint8_t{0}}) {
    PostButtons(state);
    Poll();
  }
  EXPECT_EQ(Request(MouseFunction::Presses, 0).BX, 2);  // two quick left clicks between two polls: a count of 2
  EXPECT_EQ(Request(MouseFunction::Presses, 0).BX, 0);
  EXPECT_EQ(Request(MouseFunction::Presses, 1).BX, 1);
  EXPECT_EQ(Request(MouseFunction::Presses, 2).BX, 0);
}

TEST_F(MouseTest, PressAndReleaseArrivingTogetherAreSeenOneRequestApart) {
  PostButtons(ButtonLeft);
  PostButtons(0);
  EXPECT_EQ(Poll().BX, ButtonLeft);
  EXPECT_EQ(Poll().BX, 0);
  EXPECT_EQ(Request(MouseFunction::Presses, 0).BX, 1);
}

TEST_F(MouseTest, QuickClicksArrivingTogetherCountAtTheNextPressRequest) {
  for (uint8_t state : {ButtonLeft, uint8_t{0}, ButtonLeft, uint8_t{0}}) PostButtons(state);
  EXPECT_EQ(Request(MouseFunction::Presses, 0).BX, 2);  // every change folded in: both presses counted
  EXPECT_EQ(Poll().BX, 0);
  EXPECT_FALSE(MouseInputPending());
}

TEST_F(MouseTest, RangeConfinesThePositionAndSwapsAMinimumAboveTheMaximum) {
  struct Case {
    MouseFunction Function;
    int16_t Low, High;      // as asked
    int16_t RawX, RawY;     // the pointer moved to after the range is set
    int16_t WantMin, WantMax, WantX, WantY;
  };
  constexpr MouseFunction X = MouseFunction::HorizontalRange, Y = MouseFunction::VerticalRange;
  const std::vector<Case> cases = {
      {X, 21, 618, 1000, 240, 21, 618, 618, 240},
      {X, 618, 21, -40, 240, 21, 618, 21, 240},
      {Y, 21, 458, 320, 9000, 21, 458, 320, 458},
      {Y, 458, 21, 320, -1, 21, 458, 320, 21},
      {X, -10, -10, 5, 5, -10, -10, -10, 5},
  };
  for (const Case& c : cases) {
    ResetMouseDriverForTests();
    Request(c.Function, 0, static_cast<uint16_t>(c.Low), static_cast<uint16_t>(c.High));
    const MouseDriverState& driver = MouseDriver();
    EXPECT_EQ(c.Function == X ? driver.MinX : driver.MinY, c.WantMin);
    EXPECT_EQ(c.Function == X ? driver.MaxX : driver.MaxY, c.WantMax);
    PostPointer(c.RawX, c.RawY);
    const MouseRegisters position = Poll();
    EXPECT_EQ(static_cast<int16_t>(position.CX), c.WantX) << "function " << FunctionNumber(c.Function) << " " << c.Low << ".." << c.High;
    EXPECT_EQ(static_cast<int16_t>(position.DX), c.WantY) << "function " << FunctionNumber(c.Function) << " " << c.Low << ".." << c.High;
  }
}

TEST_F(MouseTest, NewRangeMovesThePositionIntoItAtOnce) {
  PostPointer(600, 470);
  Poll();
  MouseSetRange(21, 21, 218, 96);
  EXPECT_EQ(MouseDriver().X, 218);
  EXPECT_EQ(MouseDriver().Y, 96);
  int16_t x, y;
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 218);
  EXPECT_EQ(y, 96);
}

TEST_F(MouseTest, ButtonCodeNamesTheButtonsHeldDown) {
  struct Case {
    uint8_t Status;
    uint8_t Code;
  };
  const std::vector<Case> table = {
      {0b000, 0}, {0b001, 1}, {0b010, 2}, {0b100, 3}, {0b011, 12}, {0b101, 13}, {0b110, 23}, {0b111, 123},
      // Further buttons are ignored, as the driver ignores them.
      {0b1000, 0}, {0b1001, 1}, {0b1011, 12}, {0xFF, 123},
  };
  for (const Case& c : table) EXPECT_EQ(ButtonCode(c.Status), c.Code) << "status " << int{c.Status};

  // The same codes through the driver, the buttons posted by a host.
  for (const Case& c : table) {
    ResetMouseDriverForTests();
    PostButtons(c.Status);
    EXPECT_EQ(MouseButtonCode(), c.Code) << "posted " << int{c.Status};
  }
}

TEST_F(MouseTest, WithoutInputThePressCountIsZero) {
  MouseReset();
  uint8_t count = 99;
  MouseLeftPresses(1, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(MouseButtonCode(), 0);
}

// A tap, or a move and a click handed over together, arrives while the
// program asks for the press count, after it has read the old position: the
// press is counted only once the new position has been read.
TEST_F(MouseTest, APressThatArrivesWithAMoveIsCountedAfterTheNewPositionIsRead) {
  MouseReset();
  int16_t x, y;
  MouseGetPosition(x, y);
  PostPointer(100, 80);
  PostButtons(ButtonLeft);
  PostButtons(0);
  uint8_t count = 99;
  MouseLeftPresses(1, count);
  EXPECT_EQ(count, 0) << "counted before the new position was read";
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 80);
  MouseLeftPresses(1, count);
  EXPECT_EQ(count, 1);

  // Without a move, presses are counted at once, every one of them.
  for (uint8_t state : {ButtonLeft, uint8_t{0}, ButtonLeft, uint8_t{0}}) PostButtons(state);
  PostPointer(100, 80);  // the same place: no move
  MouseLeftPresses(1, count);
  EXPECT_EQ(count, 2);
}

TEST_F(MouseTest, ServicesCountTheButtonAskedFor) {
  MouseReset();
  for (uint8_t state : {ButtonRight, uint8_t{0}, ButtonRight, uint8_t{0}, ButtonMiddle, uint8_t{0}}) {
    PostButtons(state);
    MouseButtonCode();
  }
  uint8_t count;
  MouseLeftPresses(1, count);
  EXPECT_EQ(count, 0);
  MouseLeftPresses(2, count);
  EXPECT_EQ(count, 2);
  MouseLeftPresses(3, count);
  EXPECT_EQ(count, 1);
}

TEST_F(MouseTest, ShowAndHideFollowTheFlag) {
  MouseReset();
  MouseShow(1);
  EXPECT_EQ(MouseDriver().ShowCounter, 0);
  MouseShow(0);
  EXPECT_EQ(MouseDriver().ShowCounter, -1);
  MouseShow(1);
  MouseShow(7);  // any flag but 1 hides
  EXPECT_EQ(MouseDriver().ShowCounter, -1);
}

TEST_F(MouseTest, FieldsARequestDoesNotSetCarryThePreviousAnswer) {
  MouseReset();
  PostPointer(123, 45);
  int16_t x, y;
  MouseGetPosition(x, y);
  ASSERT_EQ(x, 123);
  MouseShow(1);  // sets AX only
  EXPECT_EQ(MouseRequestBlock().CX, 123);
  EXPECT_EQ(MouseRequestBlock().DX, 45);
  MouseReset();  // the driver answers AX = FFFF (installed), BX = 3 buttons
  EXPECT_EQ(MouseRequestBlock().AX, MouseInstalled);
  EXPECT_EQ(MouseRequestBlock().BX, 3);
  EXPECT_EQ(MouseRequestBlock().CX, 123);
}

TEST_F(MouseTest, RangeThroughTheServicesClampsEveryMovement) {
  MouseReset();
  MouseSetRange(21, 21, 618, 458);
  const std::vector<std::pair<int, int>> moves = {{0, 0}, {-500, 900}, {700, -3}, {320, 240}, {639, 479}};
  for (const auto& [rawX, rawY] : moves) {
    PostPointer(rawX, rawY);
    int16_t x, y;
    MouseGetPosition(x, y);
    EXPECT_GE(x, 21);
    EXPECT_LE(x, 618);
    EXPECT_GE(y, 21);
    EXPECT_LE(y, 458);
  }
}

// A host may hand over more button changes between two requests than the
// driver's queue holds (a flood of clicks while the program is busy): the
// queue keeps its size, the newest state is the one the program reads at the
// end, and the driver works on as before.
TEST_F(MouseTest, MoreButtonChangesThanTheQueueHoldsKeepTheNewestStateAndNothingBeyondTheQueue) {
  constexpr int Queue = static_cast<int>(sizeof MousePendingInput{}.States);
  for (const int changes : {Queue + 1, Queue + 8, 3 * Queue}) {
    ResetMouseDriverForTests();
    MouseReset();
    for (int i = 0; i < changes - 1; ++i) PostButtons(i % 2 == 0 ? ButtonLeft : 0);
    PostButtons(ButtonRight);  // the newest state, unlike any before it
    int polls = 0;
    uint16_t held = 0;
    while (MouseInputPending() && polls <= changes) {
      held = Poll().BX;
      ++polls;
    }
    EXPECT_EQ(polls, Queue) << changes << " changes: one request for each change the queue holds";
    EXPECT_EQ(held, ButtonRight) << changes << " changes";
    EXPECT_EQ(MouseButtonCode(), 2) << changes << " changes";
    // The driver goes on as before: a release and a click after the flood.
    uint8_t count = 0;
    MouseLeftPresses(1, count);  // the flood's presses, taken
    PostButtons(0);
    PostButtons(ButtonLeft);
    PostButtons(0);
    MouseLeftPresses(1, count);
    EXPECT_EQ(count, 1) << changes << " changes";
    EXPECT_FALSE(MouseInputPending()) << changes << " changes";
    EXPECT_EQ(MouseButtonCode(), 0) << changes << " changes";
  }
}

}  // namespace

namespace {

// A lone click: one button down from none and up again, no other button
// down at any moment between.  Each sequence of button states is folded in
// one change a request, as function 3 does, whatever requests come between.
TEST_F(MouseTest, LoneClicksCountAButtonPressedAndReleasedWithNoOtherDownBetween) {
  const uint8_t L = ButtonLeft, R = ButtonRight, M = ButtonMiddle;
  struct Case {
    const char* Rule;
    std::vector<uint8_t> States;
    uint16_t Left, Right, Middle;
  } cases[] = {
      {"a right click", {R, 0}, 0, 1, 0},
      {"two right clicks", {R, 0, R, 0}, 0, 2, 0},
      {"left pressed while right is held", {R, R | L, R, 0}, 0, 0, 0},
      {"right pressed while left is held", {L, L | R, L, 0}, 0, 0, 0},
      {"down right, down left, up right, up left", {R, R | L, L, 0}, 0, 0, 0},
      {"both at once", {L | R, 0}, 0, 0, 0},
      {"right up and left down in one change", {R, L, 0}, 0, 0, 0},
      {"a middle click, then a left one", {M, 0, L, 0}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rule);
    ResetMouseDriverForTests();
    for (uint8_t state : c.States) {
      PostButtons(state);
      Poll();
    }
    // The count is handed over once, and cleared; asking folds nothing in.
    EXPECT_EQ(Request(MouseFunction::LoneClicks, 0).BX, c.Left);
    EXPECT_EQ(Request(MouseFunction::LoneClicks, 1).BX, c.Right);
    EXPECT_EQ(Request(MouseFunction::LoneClicks, 2).BX, c.Middle);
    EXPECT_EQ(Request(MouseFunction::LoneClicks, 1).BX, 0);
  }
  // A request for lone clicks does not fold pending input: the press stays pending.
  ResetMouseDriverForTests();
  PostButtons(R);
  Request(MouseFunction::LoneClicks, 1);
  EXPECT_TRUE(MouseInputPending());
  EXPECT_EQ(MouseDriver().Buttons, 0);
}

}  // namespace
