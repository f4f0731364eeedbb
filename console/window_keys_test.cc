/*
 * Checks WindowKeys against a real KeyBuffer and a RecordedSignals that logs each tone list it is
 * asked to play. Tests feed key and mouse events and read back every queued byte with taken(),
 * where an extended key shows as a zero byte followed by its code. chord() presses and then
 * releases dot keys to type one braille character. taken() empties the buffer, so each table case
 * reads only its own bytes.
 */
#include "console/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamiral {
namespace {

// Designated initialisers must follow declaration order, so KeyModifiers declares shift, ctrl and
// alt in that order.
constexpr KeyModifiers kPlain{}, kShift{.shift = true}, kCtrl{.ctrl = true}, kAlt{.alt = true};
constexpr KeyModifiers kCtrlAlt{.ctrl = true, .alt = true}, kCtrlShift{.shift = true, .ctrl = true};

class RecordedSignals : public BrailleKeyboardSignals {
 public:
  void play(const std::vector<int>& frequenciesHz) override { played.push_back(frequenciesHz); }
  std::vector<std::vector<int>> played;
};

class WindowKeysTest : public ::testing::Test {
 protected:
  // Every byte in the buffer, in order.
  std::string taken() {
    std::string bytes;
    while (std::optional<QueuedKey> key = keys.pop()) bytes.push_back(static_cast<char>(key->code));
    return bytes;
  }
  void fill(int count) {
    for (int i = 0; i < count; ++i) keys.push('x');
  }
  // Dot keys pressed in order, then released in order; "F" is dot 1, " " Space.
  void chord(const std::string& dotKeys) {
    for (char key : dotKeys) windowKeys.keyDown(key, kPlain);
    // Releasing in press order means the chord is typed on the last release, when no dot key is
    // still down.
    for (char key : dotKeys) windowKeys.keyUp(key, kPlain);
  }

  KeyBuffer keys;
  RecordedSignals signals;
  WindowKeys windowKeys{keys, signals};
};

// The form taken() gives an extended key: a zero byte, then the code.
std::string extended(int code) { return std::string(1, '\0') + static_cast<char>(code); }

TEST_F(WindowKeysTest, KeysDownGiveTheirExtendedCodes) {
  struct Case {
    const char* name;
    int virtualKey;
    KeyModifiers state;
    std::string bytes;
  };
  // Every keyDown returns kHandled whether or not it queues bytes; letters queue nothing because
  // their characters come through character().
  const std::vector<Case> cases = {
      {"F1", vk::kF1, kPlain, extended(59)},
      {"F10", vk::kF10, kPlain, extended(68)},
      {"F11 is 69, not 133", vk::kF11, kPlain, extended(69)},
      {"F12 is 70, not 134", vk::kF12, kPlain, extended(70)},
      {"Ctrl+F1", vk::kF1, kCtrl, extended(94)},
      {"Ctrl+F12", vk::kF12, kCtrl, extended(105)},
      {"Shift changes F keys not", vk::kF1, kShift, extended(59)},
      {"Insert", vk::kInsert, kPlain, extended(82)},
      {"Shift+Insert pastes", vk::kInsert, kShift, extended(254)},
      {"Ctrl+Insert copies", vk::kInsert, kCtrl, extended(255)},
      {"Ctrl+Shift+Insert is Ctrl's", vk::kInsert, kCtrlShift, extended(255)},
      {"Delete", vk::kDelete, kPlain, extended(83)},
      {"Ctrl+Delete", vk::kDelete, kCtrl, extended(83)},
      {"Home", vk::kHome, kPlain, extended(71)},
      {"Ctrl+Home", vk::kHome, kCtrl, extended(119)},
      {"End", vk::kEnd, kPlain, extended(79)},
      {"Ctrl+End", vk::kEnd, kCtrl, extended(117)},
      {"Page Up", vk::kPageUp, kPlain, extended(73)},
      {"Ctrl+Page Up", vk::kPageUp, kCtrl, extended(132)},
      {"Page Down", vk::kPageDown, kPlain, extended(81)},
      {"Ctrl+Page Down", vk::kPageDown, kCtrl, extended(118)},
      {"Up", vk::kUp, kPlain, extended(72)},
      {"Ctrl+Up is 113, not 141", vk::kUp, kCtrl, extended(113)},
      {"Ctrl+Down is 114, not 145", vk::kDown, kCtrl, extended(114)},
      {"Shift+Down", vk::kDown, kShift, extended(80)},
      {"Left", vk::kLeft, kPlain, extended(75)},
      {"Ctrl+Left", vk::kLeft, kCtrl, extended(115)},
      {"Right", vk::kRight, kPlain, extended(77)},
      {"Ctrl+Right", vk::kRight, kCtrl, extended(116)},
      {"Ctrl+Alt+A", 'A', kCtrlAlt, extended(30)},
      {"Ctrl+Alt+M", 'M', kCtrlAlt, extended(50)},
      {"Ctrl+Alt+Z", 'Z', kCtrlAlt, extended(44)},
      {"Ctrl+Alt+1", '1', kCtrlAlt, extended(120)},
      {"Ctrl+Alt+9", '9', kCtrlAlt, extended(128)},
      {"Ctrl+Alt+0", '0', kCtrlAlt, extended(129)},
      {"Ctrl+Alt+Up is Ctrl+Up", vk::kUp, kCtrlAlt, extended(113)},
      {"a letter's character comes with its own message", 'A', kPlain, ""},
      {"Ctrl+letter comes as a character too", 'A', kCtrl, ""},
      {"Shift alone", 0x10, kShift, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windowKeys.keyDown(c.virtualKey, c.state), KeyOutcome::kHandled);
    EXPECT_EQ(taken(), c.bytes);
  }
}

TEST_F(WindowKeysTest, TheKeyRemembersTheModifiersItCameWith) {
  // Shift+Right's two bytes and the following 'A' each keep the Shift state they were queued with.
  windowKeys.keyDown(vk::kRight, kShift);
  windowKeys.character('A', kShift);
  EXPECT_EQ(keys.pop(), (QueuedKey{0, kShift}));
  EXPECT_EQ(keys.pop(), (QueuedKey{77, kShift}));
  EXPECT_EQ(keys.pop(), (QueuedKey{'A', kShift}));
}

TEST_F(WindowKeysTest, DuringARunF10AndAltKeysBelongToTheWindowSystem) {
  // checkBreak_ starts on, so this is the behaviour during a run without any setup.
  EXPECT_EQ(windowKeys.systemKeyDown(vk::kF10, kPlain), KeyOutcome::kDefault);
  EXPECT_EQ(windowKeys.systemKeyDown('X', kAlt), KeyOutcome::kDefault);
  EXPECT_EQ(windowKeys.systemKeyDown(vk::kF1 + 3, kAlt), KeyOutcome::kDefault);  // Alt+F4 closes
  EXPECT_EQ(taken(), "");
  // Alt leaves Left and Right at their plain codes 75 and 77.
  EXPECT_EQ(windowKeys.systemKeyDown(vk::kLeft, kAlt), KeyOutcome::kHandled);
  EXPECT_EQ(windowKeys.systemKeyDown(vk::kRight, kAlt), KeyOutcome::kHandled);
  EXPECT_EQ(taken(), extended(75) + extended(77));

  EXPECT_EQ(windowKeys.keyDown(vk::kCancel, kCtrl), KeyOutcome::kEndRun);
  EXPECT_EQ(taken(), "");

  // Once the run is over nothing ends it and Alt keys are keys again.
  windowKeys.setCheckBreak(false);
  // Ctrl+Break is in no table, so with checking off it queues nothing. X is index 23 of
  // kAltLetters, which holds 45.
  EXPECT_EQ(windowKeys.keyDown(vk::kCancel, kCtrl), KeyOutcome::kHandled);
  EXPECT_EQ(windowKeys.systemKeyDown('X', kAlt), KeyOutcome::kHandled);
  EXPECT_EQ(taken(), extended(45));
}

TEST_F(WindowKeysTest, CharactersAreQueuedWithBackspaceAndEnterTakingCtrl) {
  struct Case {
    const char* name;
    uint8_t code;
    KeyModifiers state;
    std::string bytes;
  };
  // Only Backspace and Enter change with Ctrl; their Ctrl codes also pass unchanged when they
  // arrive as characters.
  const std::vector<Case> cases = {
      {"letter", 'a', kPlain, "a"},
      {"accented letter", 0xE9, kPlain, "\xE9"},
      {"Backspace", 8, kPlain, "\x08"},
      {"Ctrl+Backspace", 8, kCtrl, "\x7F"},
      {"Ctrl+Backspace as its own character", 127, kCtrl, "\x7F"},
      {"Enter", 13, kPlain, "\r"},
      {"Ctrl+Enter", 13, kCtrl, "\n"},
      {"Ctrl+Enter as its own character", 10, kCtrl, "\n"},
      {"Ctrl+A", 1, kCtrl, "\x01"},
      {"Esc", 27, kPlain, "\x1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windowKeys.character(c.code, c.state);
    EXPECT_EQ(taken(), c.bytes);
  }
}

TEST_F(WindowKeysTest, AKeyThatDoesNotFitIsDroppedWhole) {
  // 63 bytes held: one place left, too few for an extended key.
  fill(63);
  // The counts below show the buffer holding 64 bytes and refusing an extended key rather than
  // storing half of it.
  windowKeys.keyDown(vk::kF1, kPlain);
  windowKeys.keyDown('A', kCtrlAlt);
  // Ctrl+Alt+A, a wheel step and the middle button are all two-byte keys, so all are dropped too.
  windowKeys.wheel(120);
  windowKeys.buttonDown(MouseButton::kMiddle);
  EXPECT_EQ(keys.count(), 63);
  windowKeys.character('y', kPlain);
  EXPECT_EQ(keys.count(), 64);
  // With the buffer full, even one-byte keys are lost: this character and the left click's Enter.
  windowKeys.character('z', kPlain);
  windowKeys.buttonDown(MouseButton::kLeft);
  EXPECT_EQ(taken(), std::string(63, 'x') + "y");

  // 62 held: an extended key still fits.
  fill(62);
  windowKeys.keyDown(vk::kF1, kPlain);
  EXPECT_EQ(taken(), std::string(62, 'x') + extended(59));

  // The braille keyboard's character needs one place.
  windowKeys.setBrailleMode(1);
  fill(63);
  chord("F");
  EXPECT_EQ(keys.count(), 64);
  // Dot 2's character no longer fits and is dropped.
  chord("D");
  EXPECT_EQ(taken(), std::string(63, 'x') + "a");
}

TEST_F(WindowKeysTest, MouseButtonsAndWheelAreKeys) {
  windowKeys.buttonDown(MouseButton::kLeft);
  windowKeys.buttonDown(MouseButton::kRight);
  windowKeys.buttonDown(MouseButton::kMiddle);
  // Only the sign of the delta counts: 120 and -240 each give one arrow, and 0 gives none.
  windowKeys.wheel(120);
  windowKeys.wheel(-240);
  windowKeys.wheel(0);
  EXPECT_EQ(taken(), "\r\x1B" + extended(67) + extended(72) + extended(80));
}

TEST_F(WindowKeysTest, TheClickThatActivatesTheWindowIsNoKey) {
  // The flag survives the wheel turn and is used up by the left click, so the right click still
  // gives Esc.
  windowKeys.focusGained(true);
  windowKeys.wheel(-120);  // the wheel is no click
  windowKeys.buttonDown(MouseButton::kLeft);
  windowKeys.buttonDown(MouseButton::kRight);
  EXPECT_EQ(taken(), extended(80) + "\x1B");

  // Focus lost before the click: that click counts.
  windowKeys.focusGained(true);
  windowKeys.focusLost();
  windowKeys.buttonDown(MouseButton::kLeft);
  // Focus gained by the keyboard: nothing swallowed.
  windowKeys.focusGained(false);
  windowKeys.buttonDown(MouseButton::kLeft);
  EXPECT_EQ(taken(), "\r\r");
}

TEST_F(WindowKeysTest, BrailleKeyboardModesSayThemselvesWithTones) {
  using Tones = std::vector<std::vector<int>>;
  windowKeys.setBrailleMode(0);
  EXPECT_EQ(signals.played, Tones{});  // off while off: silent
  // Ctrl+Alt+F11 from off gives mode 1, then toggles between 1 and 2.
  windowKeys.keyDown(vk::kF11, kCtrlAlt);
  EXPECT_EQ(windowKeys.brailleMode(), 1);
  windowKeys.keyDown(vk::kF11, kCtrlAlt);
  EXPECT_EQ(windowKeys.brailleMode(), 2);
  windowKeys.keyDown(vk::kF11, kCtrlAlt);
  EXPECT_EQ(windowKeys.brailleMode(), 1);
  windowKeys.keyDown(vk::kF12, kCtrlAlt);
  EXPECT_EQ(windowKeys.brailleMode(), 0);
  // Already off, so this second Ctrl+Alt+F12 plays nothing, as the recorded list shows.
  windowKeys.keyDown(vk::kF12, kCtrlAlt);
  EXPECT_EQ(signals.played, (Tones{{800, 1600}, {800, 400}, {800, 1600}, {100}}));
  EXPECT_EQ(taken(), "");

  // The setting's first character AND 3, where 3 counts as 1.
  windowKeys.setBrailleMode('3');
  // '3' is 0x33, and 0x33 AND 3 is 3, taken as 1; '2' is 0x32, giving 2.
  EXPECT_EQ(windowKeys.brailleMode(), 1);
  windowKeys.setBrailleMode('2');
  EXPECT_EQ(windowKeys.brailleMode(), 2);
}

TEST_F(WindowKeysTest, ChordsTypeCharacters) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> chords;
    std::string text;
  };
  // The expected texts show these chord table entries: dot 1 a, dots 1 2 b, all six é (0xE9), dot
  // 3 an apostrophe, dots 1 5 6 û (0xFB), dots 4 6 the capital sign {, dots 3 4 5 6 the number
  // sign #, dot 5 a tilde.
  const std::vector<Case> cases = {
      {"dot 1", 1, {"F"}, "a"},
      {"dots 1 2 pressed in any order", 1, {"DF"}, "b"},
      {"all six dots", 1, {"FDSJKL"}, "\xE9"},
      {"dot 3 as tabled", 1, {"S"}, "'"},
      {"dots 1 5 6 as tabled", 1, {"FKL"}, "\xFB"},
      {"no signs in mode 1", 1, {"JL", "F", "SJKL", "F"}, "{a#a"},
      {"Space alone", 1, {" "}, " "},
      {"Space with dot 1 is Ctrl+A", 1, {" F"}, "\x01"},
      {"capital sign", 2, {"JL", "F"}, "A"},
      {"the capital sign holds for one letter", 2, {"JL", "F", "F"}, "Aa"},
      {"two capital signs lock capitals until a Space chord", 2, {"JL", "JL", "F", "FD", " ", "F"}, "AB a"},
      {"number sign", 2, {"SJKL", "F", "FD"}, "12"},
      {"j is 0 in numbers", 2, {"SJKL", "DJK", "FD"}, "02"},
      {"dot 5 ends numbers", 2, {"SJKL", "F", "K", "F"}, "1~a"},
      {"Space ends numbers", 2, {"SJKL", "F", " ", "F"}, "1 a"},
      {"dot 3 is a full stop", 2, {"S"}, "."},
      {"dots 1 5 6 are @", 2, {"FKL"}, "@"},
      {"accented letters stay small", 2, {"JL", "FDSJKL"}, "\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turning the keyboard off first clears the signs, the chord and the held keys, so no case
    // leaks into the next.
    windowKeys.setBrailleMode(0);
    windowKeys.setBrailleMode(c.mode);
    // In the lock case the Space chord types a blank and clears the lock, so the last F gives a
    // small a: "AB a".
    for (const std::string& dots : c.chords) chord(dots);
    EXPECT_EQ(taken(), c.text);
  }
}

TEST_F(WindowKeysTest, ChordIsTypedWhenTheLastDotKeyIsReleased) {
  windowKeys.setBrailleMode(1);
  windowKeys.keyDown('F', kPlain);
  windowKeys.keyDown('D', kPlain);
  windowKeys.keyDown('F', kPlain);  // held down: the key repeats
  // F's repeat only ORed the same bit again, and D is still down, so releasing F types nothing.
  EXPECT_EQ(windowKeys.keyUp('F', kPlain), KeyOutcome::kHandled);
  EXPECT_EQ(taken(), "");
  windowKeys.keyUp('D', kPlain);
  EXPECT_EQ(taken(), "b");

  // The letters' and Space's own characters are not typed; others are.
  windowKeys.character('f', kPlain);
  // G is dropped even though it is no dot key, because character() drops every letter in braille
  // mode.
  windowKeys.character('G', kShift);
  windowKeys.character(' ', kPlain);
  windowKeys.character('1', kPlain);
  EXPECT_EQ(taken(), "1");

  // A letter that is no dot key, released with no dot down, types a blank.
  windowKeys.keyDown('G', kPlain);
  // G has no dot bit, so its key-down recorded nothing and its release finds keysDown_ already
  // zero.
  windowKeys.keyUp('G', kPlain);
  EXPECT_EQ(taken(), " ");

  // With Ctrl the letter keys are not dots.
  windowKeys.keyDown('F', kCtrl);
  // With Ctrl, F is no dot. Its release forgets the signs and is left to the window system, and
  // Ctrl+F's character 6 is queued as typed.
  EXPECT_EQ(windowKeys.keyUp('F', kCtrl), KeyOutcome::kDefault);
  windowKeys.character(6, kCtrl);
  EXPECT_EQ(taken(), "\x06");
}

TEST_F(WindowKeysTest, ReleasingAnotherKeyOrCtrlForgetsTheSigns) {
  windowKeys.setBrailleMode(2);
  chord("JL");
  chord("JL");
  // Releasing a key that is no letter, such as Shift, calls clearSigns, so the lock is gone and F
  // types a small a.
  EXPECT_EQ(windowKeys.keyUp(0x10, kPlain), KeyOutcome::kDefault);  // Shift released
  chord("F");
  chord("SJKL");
  // A key-up with Ctrl also forgets the signs, here the number sign, so F gives a rather than 1.
  windowKeys.keyUp('F', kCtrl);
  chord("F");
  EXPECT_EQ(taken(), "aa");

  // Turning the keyboard off forgets a chord half typed.
  windowKeys.keyDown('F', kPlain);
  // Without this reset F's bit would stay held and join D, and releasing D would type nothing;
  // here dot 2 alone gives a comma.
  windowKeys.setBrailleMode(0);
  windowKeys.setBrailleMode(1);
  chord("D");
  EXPECT_EQ(taken(), ",");
  // Off, key-ups are the window system's.
  windowKeys.setBrailleMode(0);
  EXPECT_EQ(windowKeys.keyUp('F', kPlain), KeyOutcome::kDefault);
}

TEST(SignalTone, OneSecondOfSquareWaveEndingSilent) {
  std::string wave = signalToneWave(800);
  // A 44-byte header before 11025 one-byte samples; byte 34 of a standard WAVE header holds the
  // bits per sample.
  ASSERT_EQ(wave.size(), 44u + 11025u);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(static_cast<uint8_t>(wave[34]), 8);  // bits per sample
  std::string_view samples = std::string_view(wave).substr(44);
  // 11025 / 800 = 13 samples a period: 6 low, 7 high.
  EXPECT_EQ(samples.substr(0, 14), std::string(6, '\x60') + std::string(7, '\xA0') + "\x60");
  // The last sample is set to 128 whatever the square wave would give there.
  EXPECT_EQ(static_cast<uint8_t>(samples.back()), 128);
  // A frequency past what the rate can carry still alternates.
  EXPECT_EQ(signalToneWave(20000).substr(44, 4), "\x60\xA0\x60\xA0");
}

}  // namespace
}  // namespace tamiral
