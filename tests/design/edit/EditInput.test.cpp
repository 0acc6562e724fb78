// Typing into an edit on a real X server (Xvfb with openbox) through the GTK backend: plain keys,
// editing keys and a dead-key sequence of the desktop's input method reach the edit as text.
// Skipped when Xvfb or openbox cannot start.

#include "design/controls/Lumo.Edit.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <cstdlib>

using testing_support::TXServer;

namespace {

unsigned long XidOf(const vcl::TCustomForm& form) {
    return form.NativeWindow() ? form.NativeWindow()->NativeHandle() : 0;
}

// Whether GTK's key map (the layout as GTK last read it) has a key for keyval.
bool KeyMapHolds(guint keyval) {
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    const bool holds = gdk_keymap_get_entries_for_keyval(
                           gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
                       count > 0;
    g_free(keys);
    return holds;
}

} // namespace

TEST(EditOnX, KeysAndComposedCharactersReachTheEdit) {
    TXServer x;
    std::string why;
    if (!x.Start(1024, 768, why))
        GTEST_SKIP() << why;
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // The input method every GTK installation has: dead keys and compose sequences.
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    auto backend = vcl::backend::CreateGtkBackend();
    ASSERT_TRUE(backend) << "GTK cannot open " << x.DisplayName();
    vcl::backend::SetBackend(std::move(backend));
    {
        auto app = vcl::Make<vcl::TApplication>();
        auto* form = vcl::Create<vcl::TForm>(app.get());
        form->SetPosition(vcl::poDesigned);
        form->SetBounds(100, 100, 400, 200);
        auto* edit = vcl::Create<Lumo::FXEdit>(form);
        edit->SetParent(form);
        edit->SetBounds(20, 20, 300, 35);
        edit->SetText("");
        int changes = 0;
        edit->OnChange = [&](vcl::TObject*) { ++changes; };
        form->Show();
        edit->SetFocus();
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] {
                const unsigned long focus = x.FocusedWindow();
                return x.WindowViewable(XidOf(*form)) && focus &&
                       x.TopLevelOf(focus) == x.TopLevelOf(XidOf(*form));
            },
            10000))
            << "the form has no focus";

        ASSERT_TRUE(x.XdoTool({"type", "--delay", "20", "ab c"}));
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return edit->Text() == "ab c"; }, 5000)) << edit->Text();
        EXPECT_EQ(changes, 4) << "each character once";

        ASSERT_TRUE(x.XdoTool({"key", "BackSpace", "Left", "Left"}));
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return edit->Position() == 1; }, 5000));
        EXPECT_EQ(edit->Text(), "ab ");

        // A dead acute and e compose to one character (a layout with dead keys: the key right of
        // the semicolon is a dead acute).
        ASSERT_EQ(std::system("setxkbmap -layout us -variant intl"), 0) << "setxkbmap failed";
        ASSERT_TRUE(rtl::MainLoop::RunUntil([] { return KeyMapHolds(GDK_KEY_dead_acute); }, 10000))
            << "GTK did not take the new layout";
        ASSERT_TRUE(x.XdoTool({"key", "dead_acute", "e"}));
        EXPECT_TRUE(rtl::MainLoop::RunUntil(
            [&] {
                return edit->Text() == "a\xC3\xA9"
                                       "b ";
            },
            5000))
            << edit->Text();
        EXPECT_EQ(edit->Position(), 2);

        ASSERT_TRUE(x.XdoTool({"key", "ctrl+a"}));
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return edit->SelectionLength() == 4; }, 5000));
        EXPECT_EQ(edit->Text(), "a\xC3\xA9"
                                "b ")
            << "Ctrl+A types nothing";
    }
    // GTK keeps its connection to the end of the process; nothing reads it once the server is gone.
    vcl::backend::SetBackend(nullptr);
    x.Stop();
}
