// The class table: every kind of control a template names makes a control
// of its class, with the class's window procedure and the state the
// template row gives it.
#include "controls/controls.h"
#include "rows.h"

#include <gtest/gtest.h>

using namespace vxwin;

namespace {

// Checks the table that leads from a template's control kind to a window class, then the windows a
// loaded dialog makes from it. The first test needs no window: it maps template kinds to a Kind
// and looks up the class, with 0 and 99 falling back to the label. The second loads the test
// dialog, finds its controls by id and reads their state directly instead of sending messages, so
// what it expects has to agree with the control rows in rows.cpp.
TEST(ControlClasses, EveryTemplateKindMakesItsClassAndAnUnknownOneALabel) {
    struct {
        USHORT templateKind;
        Kind kind;
    } const rows[] = {
        {CTL_LABEL, Kind::Label},       {CTL_ENTRY, Kind::Entry},   {CTL_MLE, Kind::Mle},
        {CTL_CHECKBOX, Kind::CheckBox}, {CTL_RADIO, Kind::Radio},   {CTL_PUSHBUTTON, Kind::PushButton},
        {CTL_LISTBOX, Kind::ListBox},   {0, Kind::Label},           {99, Kind::Label},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(KindOfTemplate(r.templateKind), r.kind) << r.templateKind;
        const ControlClass *cls = FindClass(r.kind);
        ASSERT_NE(cls, nullptr) << r.templateKind;
        EXPECT_NE(cls->proc, nullptr) << cls->name;
    }
    // A frame is made by the table too; dialogs and clients are not.
    ASSERT_NE(FindClass(Kind::Frame), nullptr);
    // KindOfTemplate(0) is a label above, so a template row that gives 0 does not get a frame,
    // though the frame's entry holds 0 here.
    EXPECT_EQ(FindClass(Kind::Frame)->templateKind, 0);
    EXPECT_EQ(FindClass(Kind::Dialog), nullptr);
    EXPECT_EQ(FindClass(Kind::Client), nullptr);
}

TEST(ControlClasses, EachControlHoldsTheStateOfItsClassAsItsTemplateRowSetsIt) {
    WinCreateMsgQueue(WinInitialize(0), 0);
    HWND hdlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, wintest::kDialog, nullptr);
    ASSERT_NE(hdlg, NULLHANDLE);
    Window *dlg = Find(hdlg);
    auto ctl = [&](ULONG id) { return Child(dlg, id); };

    struct {
        ULONG id;
        bool entry, button, list;
    } const classes[] = {
        {wintest::kLabel, false, false, false},  {wintest::kEntry, true, false, false},
        {wintest::kMle, true, false, false},     {wintest::kCheck, false, true, false},
        {wintest::kRadioA1, false, true, false}, {wintest::kOk, false, true, false},
        {wintest::kList, false, false, true},
    };
    for (const auto &c : classes) {
        Window *w = ctl(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        // An accessor answers null for a control of another class, so the three flags tell which
        // state the window carries; a label has none.
        EXPECT_EQ(EntryOf(w) != nullptr, c.entry) << c.id;
        EXPECT_EQ(ButtonOf(w) != nullptr, c.button) << c.id;
        EXPECT_EQ(ListOf(w) != nullptr, c.list) << c.id;
        EXPECT_EQ(ScrollBarOf(w), nullptr) << c.id;
        EXPECT_EQ(w->proc, FindClass(w->kind)->proc) << c.id;
    }

    // The row for kEntry gives 8 itself. The rows for kEntryRo and kMle give 0, which becomes 32
    // and 32767.
    EXPECT_EQ(EntryOf(ctl(wintest::kEntry))->limit, 8u);
    EXPECT_FALSE(EntryOf(ctl(wintest::kEntry))->readOnly);
    EXPECT_EQ(EntryOf(ctl(wintest::kEntryRo))->limit, 32u);
    EXPECT_TRUE(EntryOf(ctl(wintest::kEntryRo))->readOnly);
    EXPECT_EQ(EntryOf(ctl(wintest::kMle))->limit, 32767u);
    EXPECT_TRUE(ButtonOf(ctl(wintest::kOk))->isDefault);
    EXPECT_FALSE(ButtonOf(ctl(wintest::kPush))->isDefault);
    // A1 has no CTLS_GROUP in its row and still starts a group, as the dialog's first radio
    // button.
    EXPECT_TRUE(ButtonOf(ctl(wintest::kRadioA1))->groupStart);
    EXPECT_FALSE(ButtonOf(ctl(wintest::kRadioA2))->groupStart);
    EXPECT_FALSE(ButtonOf(ctl(wintest::kRadioA3))->groupStart);
    EXPECT_TRUE(ButtonOf(ctl(wintest::kRadioB1))->groupStart);
    EXPECT_FALSE(ButtonOf(ctl(wintest::kCheck))->groupStart);
    EXPECT_FALSE(ListOf(ctl(wintest::kList))->multiSel);
    EXPECT_TRUE(ListOf(ctl(wintest::kMulti))->multiSel);
    EXPECT_FALSE(ctl(wintest::kCheckOff)->enabled);
    WinDestroyWindow(hdlg);
}

} // namespace
