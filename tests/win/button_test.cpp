// Buttons: a check box's state, radio groups that check one button each,
// BN_CLICKED to the owner, push buttons' WM_COMMAND, disabled buttons, and
// the default button the dialog's Enter presses.
#include "rows.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

// Drives buttons with tables of messages, each row giving the expected answer and the notes the
// owner should get. The small helpers build those rows, and RunDialogSequences plays them against
// the control named at the head of a sequence unless On redirects a row. State carries from row to
// row within a sequence, so the order of rows matters.
Row checkState(LONG on) { return Send(BM_QUERYCHECK, MPVOID, MPVOID, on); }
// The answer is the state before the change, so setting 1 twice on a clear box answers 0, then 1.
Row setCheck(USHORT to, LONG before) { return Send(BM_SETCHECK, MPFROMSHORT(to), MPVOID, before); }
// The expected answer is 0 even when a disabled button ignores the click; only the notes and a
// later checkState tell the difference.
Row click(std::vector<Note> notes) { return Send(BM_CLICK, MPVOID, MPVOID, 0, std::move(notes)); }
Note clicked(ULONG id) { return Control(static_cast<USHORT>(id), BN_CLICKED); }
// The key code travels in the high half of the second parameter with a zero character code. TRUE
// means the key was used.
Row key(USHORT vk, LONG answer, std::vector<Note> notes) {
    return On(kSelf, Send(WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 0), MPFROM2SHORT(0, vk), answer, std::move(notes)));
}

// Disabling a checked box keeps its check: the last click leaves the state at 1.
TEST(Button, CheckBoxesTurnOnClickAndTellTheOwner) {
    RunDialogSequences({
        {"set by the program, quietly; clicked, with BN_CLICKED", kCheck,
         {checkState(0), setCheck(1, 0), checkState(1), setCheck(1, 1), click({clicked(kCheck)}), checkState(0),
          click({clicked(kCheck)}), checkState(1), setCheck(0, 1), checkState(0)}},
        {"a disabled box takes no click until enabled", kCheckOff,
         {click({}), checkState(0), Enable(true), click({clicked(kCheckOff)}), checkState(1), Enable(false),
          click({}), checkState(1)}},
    });
}

// Clicking a button that is already checked still notifies and leaves it checked. BM_SETCHECK can
// leave A1 and A2 both checked; the click on A1 then clears A2.
TEST(Button, ARadioButtonChecksItselfAndUnchecksTheRestOfItsGroupOnly) {
    RunDialogSequences({
        {"two groups, the second starting at a CTLS_GROUP button", kRadioA2,
         {click({clicked(kRadioA2)}), checkState(1), On(kRadioA1, checkState(0)), On(kRadioA3, checkState(0)),
          On(kRadioA3, click({clicked(kRadioA3)})), checkState(0), On(kRadioA3, checkState(1)),
          On(kRadioB1, checkState(0)), On(kRadioB1, click({clicked(kRadioB1)})), On(kRadioA3, checkState(1)),
          On(kRadioB2, click({clicked(kRadioB2)})), On(kRadioB1, checkState(0)), On(kRadioA3, checkState(1)),
          On(kRadioA3, click({clicked(kRadioA3)})), On(kRadioA3, checkState(1)), checkState(0)}},
        {"BM_SETCHECK sets the one button alone", kRadioA1,
         {setCheck(1, 0), On(kRadioA2, setCheck(1, 0)), checkState(1), On(kRadioA2, checkState(1)),
          click({clicked(kRadioA1)}), On(kRadioA2, checkState(0))}},
    });
}

// Push buttons report a command rather than BN_CLICKED and never become checked. Moving the
// default takes two messages, one setting kPush and one clearing kOk. Once kPush is cleared too,
// no default remains and Enter answers FALSE.
TEST(Button, PushButtonsPostTheirCommandAndTheDialogsEnterPressesTheDefaultOne) {
    RunDialogSequences({
        {"a click posts WM_COMMAND; a disabled button posts nothing", kPush,
         {click({Command(kPush)}), On(kPushOff, click({})), On(kPushOff, Enable(true)),
          On(kPushOff, click({Command(kPushOff)})), checkState(0)}},
        {"Enter presses the default button, Escape cancels", kOk,
         {key(VK_ENTER, TRUE, {Command(kOk)}), key(VK_NEWLINE, TRUE, {Command(kOk)}),
          key(VK_ESC, TRUE, {Command(DID_CANCEL)}), key(VK_TAB, FALSE, {})}},
        {"the default moves with BM_SETDEFAULT", kOk,
         {On(kPush, Send(BM_SETDEFAULT, MPFROMLONG(TRUE), MPVOID, TRUE)),
          Send(BM_SETDEFAULT, MPFROMLONG(FALSE), MPVOID, TRUE), key(VK_ENTER, TRUE, {Command(kPush)}),
          On(kPush, Send(BM_SETDEFAULT, MPFROMLONG(FALSE), MPVOID, TRUE)), key(VK_ENTER, FALSE, {})}},
        {"button messages to a control of another class change nothing", kEntry,
         {setCheck(1, 0), checkState(0), click({}), On(kLabel, click({})), On(kList, checkState(0))}},
    });
}

} // namespace
