/*
 * Drives a TRichEdit on a shown form and checks loading, line and selection editing, keyboard and
 * mouse input, scrolling and painting. Input goes in through Backend in screen coordinates;
 * results are read back from the edit's text, selection and character formats, or from the form's
 * presented pixels once App->ProcessMessages has run. Positions count UTF-16 units, and a line
 * break counts as one position although Text and SelText return it as CR LF.
 */
#include "tests/platform/vcl/framework/Framework.h"
#include "tests/support/Sandbox.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/RichEdit.h"

#include <fstream>

using namespace vcl;

namespace {

// Takes the same stream path for RTF, UTF-8 and 8-bit bytes, so the edit has to tell them apart
// itself. A parse error reaches the caller as an exception.
void Load(TRichEdit& edit, const std::string& bytes) {
    rtl::TMemoryStream stream(bytes);
    edit.Lines().LoadFromStream(stream);
}

// The style of the character at a position of the edit's text.
TFontStyles StyleAt(const TRichEdit& edit, size_t position) {
    return edit.Content().FormatAt(position).Style;
}

} // namespace

class RichEditTest : public FrameworkTest {
protected:
    TRichEdit* MakeEdit(TForm* form, int width = 300, int height = 120) {
        auto* edit = Create<TRichEdit>(form);
        edit->SetBounds(10, 10, width, height);
        edit->SetParent(form);
        return edit;
    }
    // A 200 x 80 edit with a vertical bar and 40 lines: more than it shows.
    TRichEdit* MakeScrollingEdit(TForm* form) {
        TRichEdit* edit = MakeEdit(form, 200, 80);
        edit->SetScrollBars(ssVertical);
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += "line " + std::to_string(i) + "\n";
        edit->SetText(text);
        return edit;
    }
    // A point of the edit on the screen.
    static TPoint At(TRichEdit* edit, int x, int y) { return edit->ClientToScreen({x, y}); }
};

TEST_F(RichEditTest, LoadsRtfAndPlainTextAsLines) {
    TRichEdit* edit = MakeEdit(ShowForm());
    // The bold group closes before the first \par. \'e9 is a single byte in the ANSI code page,
    // which comes back as the Unicode letter.
    Load(*edit, "{\\rtf1\\ansi{\\b Title}\\par caf\\'e9\\par}");
    EXPECT_EQ(edit->Text(), "Title\r\ncaf\u00E9\r\n");
    ASSERT_EQ(edit->Lines().Count(), 2);
    EXPECT_EQ(edit->Lines()[0], "Title");
    EXPECT_EQ(edit->Lines()[1], "caf\u00E9");
    EXPECT_EQ(StyleAt(*edit, 0), fsBold);
    // "Title" takes positions 0 to 4 and the break 5, so 6 is the first letter of the second line.
    EXPECT_EQ(StyleAt(*edit, 6), 0);
    // The break after the last line does not open a third one, so index 2 is already out of range.
    EXPECT_THROW(edit->Lines().Strings(2), rtl::EArgumentOutOfRangeException);

    // The byte order mark marks the first case as UTF-8 and is dropped; its lone LF becomes CR LF.
    // A lone E9 at the end is not valid UTF-8, so the second case is read as 8-bit text.
    struct Case {
        const char* What;
        std::string Bytes;
        bool PlainText;
        std::string Text;
    } cases[] = {
        {"UTF-8 text", "\xEF\xBB\xBFone\r\ntwo\nthree", false, "one\r\ntwo\r\nthree"},
        {"8-bit text", "caf\xE9", false, "caf\u00E9"},
        {"RTF in a plain-text edit", "{\\rtf1 x}", true, "{\\rtf1 x}"},
    };
    for (const Case& c : cases) {
        // Must be set before loading, because it decides whether RTF is parsed or kept as literal
        // text.
        edit->SetPlainText(c.PlainText);
        Load(*edit, c.Bytes);
        EXPECT_EQ(edit->Text(), c.Text) << c.What;
    }
}

TEST_F(RichEditTest, LoadFailuresRaiseAndKeepTheText) {
    TRichEdit* edit = MakeEdit(ShowForm());
    edit->SetText("kept");
    testing_support::TempDir dir;
    EXPECT_THROW(edit->Lines().LoadFromFile(dir / "missing.rtf"), rtl::EFOpenError);
    // The nesting depth is what is refused here: unclosed groups alone load, as the last document
    // of OddTextLaysOutPaintsAndTakesInput shows. The old text survives, so a failed parse must
    // not leave a half-filled edit.
    EXPECT_THROW(Load(*edit, "{\\rtf1" + std::string(10000, '{')), ERtfError);
    EXPECT_EQ(edit->Text(), "kept");

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the edit opens it.
    std::ofstream(dir / "eula.rtf") << "{\\rtf1 Licence.\\par}";
    edit->Lines().LoadFromFile(dir / "eula.rtf");
    EXPECT_EQ(edit->Text(), "Licence.\r\n");
}

TEST_F(RichEditTest, LoadsTheShippedLicence) {
    TRichEdit* edit = MakeEdit(ShowForm());
    // The directory macro has to be a string literal, since it is joined to the path at compile
    // time.
    edit->Lines().LoadFromFile(QUELLORA_EULA_DIR "/de/eula.rtf");
    EXPECT_EQ(edit->Lines()[0], "Endbenutzer-Lizenzvertrag f\u00FCr Quellora");
    EXPECT_EQ(StyleAt(*edit, 0), fsBold);
    // Sizes are in half points, so 24 is 12 points.
    EXPECT_EQ(edit->Content().FormatAt(0).SizeHalfPoints, 24);
    EXPECT_EQ(edit->Content().FormatAt(0).FontName, "Segoe UI");
    EXPECT_NE(edit->Text().find("\u201EAssets\u201C"), std::string::npos);
}

TEST_F(RichEditTest, AddAppendsLinesAndTextUsesCrLf) {
    TRichEdit* edit = MakeEdit(ShowForm());
    EXPECT_EQ(edit->Lines().Count(), 0);
    // Add returns the index of the new line and, on an empty edit, ends the line with a break.
    EXPECT_EQ(edit->Lines().Add("a"), 0);
    EXPECT_EQ(edit->Lines().Add("b"), 1);
    EXPECT_EQ(edit->Text(), "a\r\nb\r\n");
    EXPECT_EQ(edit->Lines().Text(), "a\r\nb\r\n");
    edit->SetText("x\ny");
    EXPECT_EQ(edit->Lines().Count(), 2);
    // Lines().Text() ends every line with a break, even the last one, which has none in the edit.
    EXPECT_EQ(edit->Lines().Text(), "x\r\ny\r\n");
    EXPECT_EQ(edit->Lines().Add("z"), 2);
    // The last line was still open, so Add first breaks it and then leaves "z" open in turn.
    EXPECT_EQ(edit->Text(), "x\r\ny\r\nz");
    edit->Lines().Clear();
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->Lines().Count(), 0);
}

TEST_F(RichEditTest, SelectionMakesTextBoldAndLaterLinesStayPlain) {
    TRichEdit* edit = MakeEdit(ShowForm());
    // A section title: an empty line, then the arrow (two UTF-16 units), a blank and the title.
    edit->Lines().Add("");
    edit->Lines().Add("\U0001F882 Title");
    // The empty line's break is position 0, the arrow 1 and 2, the blank 3, "Title" 4 to 8 and its
    // break 9. The content is 10 long, so a length of 100 from 4 is cut to 6.
    edit->SetSelStart(4);
    edit->SetSelLength(100);
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(edit->SelLength(), 6); // clamped to the end: "Title" and the break
    EXPECT_EQ(edit->SelText(), "Title\r\n");
    edit->SelAttributes().SetStyle(edit->SelAttributes().Style() | fsBold);
    EXPECT_EQ(StyleAt(*edit, 3), 0);
    EXPECT_EQ(StyleAt(*edit, 4), fsBold);
    EXPECT_EQ(StyleAt(*edit, 8), fsBold);

    // A start past the end leaves nothing to select. With an empty selection, SetStyle sets the
    // format of the next insertion and changes no existing text; without it the next line would be
    // at risk of inheriting bold.
    edit->SetSelStart(1000);
    edit->SetSelLength(1);
    EXPECT_EQ(edit->SelLength(), 0);
    edit->SelAttributes().SetStyle(0);
    edit->Lines().Add("key: value");
    EXPECT_EQ(edit->Lines()[2], "key: value");
    // The new line takes positions 10 to 19 and its break 20, so Length() - 2 is the last letter
    // of "value".
    EXPECT_EQ(StyleAt(*edit, edit->Content().Length() - 2), 0);

    // Typing after bold text continues bold unless the insertion format was cleared.
    edit->SetSelStart(9);
    // Goes in between the "e" at 8 and the break, so it becomes position 9 and pushes the break to
    // 10.
    edit->SetSelText("!");
    EXPECT_EQ(edit->Lines()[1], "\U0001F882 Title!");
    EXPECT_EQ(StyleAt(*edit, 9), fsBold);
    edit->SetSelStart(10);
    edit->SelAttributes().SetStyle(0);
    EXPECT_EQ(edit->SelAttributes().Style(), 0);
    edit->SetSelText("?");
    EXPECT_EQ(StyleAt(*edit, 10), 0);
}

TEST_F(RichEditTest, TypingEditsTheText) {
    TForm* form = ShowForm();
    TRichEdit* edit = MakeEdit(form);
    edit->SetFocus();
    for (const char* c : {"h", "e", "l", "l", "o", "\r", "w", "\u00E9"})
        Backend->Char(c);
    EXPECT_EQ(edit->Text(), "hello\r\nw\u00E9");
    Backend->Char("\b");
    EXPECT_EQ(edit->Text(), "hello\r\nw");
    Backend->PressKey(VK_HOME, {ssCtrl});
    // Ctrl+Home has put the caret before "h", so Delete takes the first letter.
    Backend->PressKey(VK_DELETE);
    EXPECT_EQ(edit->Text(), "ello\r\nw");
    // Shift+arrows select; typing replaces the selection.
    Backend->PressKey(VK_RIGHT, {ssShift});
    Backend->PressKey(VK_RIGHT, {ssShift});
    EXPECT_EQ(edit->SelText(), "el");
    Backend->Char("E");
    EXPECT_EQ(edit->Text(), "Elo\r\nw");
    // Down moves to the next line, End to its end.
    Backend->PressKey(VK_DOWN);
    Backend->PressKey(VK_END);
    Backend->Char("x");
    EXPECT_EQ(edit->Text(), "Elo\r\nwx");
    // Backspace over a surrogate pair removes both halves.
    Backend->Char("\U0001F600");
    Backend->Char("\b");
    EXPECT_EQ(edit->Text(), "Elo\r\nwx");
    // Ctrl+A selects all, Ctrl+C copies it with CR LF.
    Backend->PressKey('A', {ssCtrl});
    EXPECT_EQ(edit->SelLength(), 6);
    Backend->PressKey('C', {ssCtrl});
    EXPECT_EQ(Clipboard().AsText(), "Elo\r\nwx");
    // Left on a selection collapses it to its start instead of stepping one position from the
    // caret.
    Backend->PressKey(VK_LEFT);
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(RichEditTest, ReadOnlyRefusesTypingButSelectsAndCopies) {
    TForm* form = ShowForm();
    TRichEdit* edit = MakeEdit(form);
    edit->SetText("fixed");
    // Only input is refused: SetText before this and selecting and copying below still work.
    edit->SetReadOnly(true);
    edit->SetFocus();
    Backend->Char("x");
    Backend->Char("\b");
    Backend->Char("\r");
    Backend->PressKey(VK_DELETE);
    EXPECT_EQ(edit->Text(), "fixed");
    Backend->PressKey('A', {ssCtrl});
    Backend->PressKey('C', {ssCtrl});
    EXPECT_EQ(Clipboard().AsText(), "fixed");
    // Enter and Escape stay with the dialog.
    EXPECT_EQ(edit->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    // A writable edit claims all keys, because Enter has to reach it to break the line.
    edit->SetReadOnly(false);
    EXPECT_NE(edit->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
}

TEST_F(RichEditTest, MouseSelectsAndFocuses) {
    TForm* form = ShowForm();
    TRichEdit* edit = MakeEdit(form);
    edit->SetText("first line\nsecond line");
    // Pressing and releasing on one point, left of the first letter, places the caret without
    // selecting.
    Backend->MouseDown(At(edit, 4, 6));
    Backend->MouseUp(At(edit, 4, 6));
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelStart(), 0);
    // Dragging to the end of the second line selects across the break.
    Backend->MouseDown(At(edit, 4, 6));
    // x = 290 is past the end of the text and snaps to the end of the line; y = 30 falls on the
    // second line.
    Backend->MouseMove(At(edit, 290, 30), {ssLeft});
    Backend->MouseUp(At(edit, 290, 30));
    EXPECT_EQ(edit->SelText(), "first line\r\nsecond line");
    // Shift+click extends from the anchor.
    Backend->MouseDown(At(edit, 4, 6));
    Backend->MouseUp(At(edit, 4, 6));
    // The plain click before this set the anchor at 0. The new point is still on the first line,
    // so its break stays out of the selection.
    Backend->MouseDown(At(edit, 290, 6), mbLeft, {ssShift});
    Backend->MouseUp(At(edit, 290, 6), mbLeft, {ssShift});
    EXPECT_EQ(edit->SelText(), "first line");
}

TEST_F(RichEditTest, ScrollsWithTheWheelAndTheThumb) {
    TForm* form = ShowForm();
    TRichEdit* edit = MakeScrollingEdit(form);
    App->ProcessMessages();
    EXPECT_EQ(edit->ScrollTop(), 0);

    // -120 is one wheel notch downwards. The distance it scrolls is kept as the measure for the
    // thumb drag.
    Backend->Wheel(At(edit, 50, 40), -120);
    const int step = edit->ScrollTop();
    EXPECT_GT(step, 0);
    Backend->Wheel(At(edit, 50, 40), 120);
    EXPECT_EQ(edit->ScrollTop(), 0);

    // Dragging the thumb (at the top of the bar) to the bottom scrolls to the end.
    Backend->MouseDown(At(edit, 191, 3));
    // y = 200 is far below the 80 pixel high edit, so the drag has to go on outside the control
    // and stop at the end of the range.
    Backend->MouseMove(At(edit, 191, 200), {ssLeft});
    Backend->MouseUp(At(edit, 191, 200));
    const int end = edit->ScrollTop();
    EXPECT_GT(end, step * 5);
    // At the end another notch must change nothing, which shows that end is the largest scroll
    // position.
    Backend->Wheel(At(edit, 50, 40), -120);
    EXPECT_EQ(edit->ScrollTop(), end);
    // A click on the track above the thumb pages up; keys bring the caret back into view.
    Backend->MouseDown(At(edit, 191, 3));
    // The same point hit the thumb earlier; with the thumb now at the bottom it lies on the track.
    Backend->MouseUp(At(edit, 191, 3));
    EXPECT_LT(edit->ScrollTop(), end);
    edit->SetFocus();
    Backend->PressKey(VK_END, {ssCtrl});
    EXPECT_EQ(edit->ScrollTop(), end);
    Backend->PressKey(VK_HOME, {ssCtrl});
    EXPECT_EQ(edit->ScrollTop(), 0);
}

TEST_F(RichEditTest, TheScrollBarFollowsTheEditsColours) {
    TForm* form = ShowForm();
    TRichEdit* edit = MakeScrollingEdit(form);
    struct Case {
        const char* Name;
        TColor Background, Text;
        bool Dark;
    };
    const Case cases[] = {{"light", clWhite, clBlack, false},
                          {"dark", RGB(0x2B, 0x2B, 0x2B), RGB(0xFF, 0xFF, 0xFF), true},
                          {"system", clWindow, clWindowText, false}};
    // Averages the three channels and ignores the top byte, so presented pixels and plain colours
    // can be compared.
    const auto grey = [](uint32_t p) { return (GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3; };
    for (const Case& c : cases) {
        edit->SetColor(c.Background);
        edit->Font().SetColor(c.Text);
        App->ProcessMessages();
        // The thumb is at the top of the bar, the track below it.
        const int x = edit->Left() + edit->Width() - 9;
        const uint32_t thumb = form->PresentedPixel(x, edit->Top() + 8);
        const uint32_t track = form->PresentedPixel(x, edit->Top() + edit->Height() - 4);
        // ColorToRGB turns system colours such as clWindow into real ones, without which the
        // channels would mean nothing.
        const int background = grey(ColorToRGB(c.Background));
        const int ink = grey(ColorToRGB(c.Text));
        EXPECT_EQ(grey(track) < 0x80, c.Dark) << c.Name;
        // The track is a shade off the background, the thumb between the background and the text.
        EXPECT_NE(grey(track), background) << c.Name;
        EXPECT_LE(std::abs(grey(track) - background), 0x20) << c.Name;
        // For the dark case the background is 43 and the text 255, so the thumb's grey must be
        // between 108 and 190, and the track's at most 75.
        EXPECT_GT(std::abs(grey(thumb) - background), 0x40) << c.Name;
        EXPECT_GT(std::abs(grey(thumb) - ink), 0x40) << c.Name;
    }
}

TEST_F(RichEditTest, BoldAndColouredTextReachTheScreen) {
    TForm* form = ShowForm();
    form->SetColor(clWhite);
    // Counts the pixels within the edit's rectangle on the form whose red, green and blue satisfy
    // match.
    auto count = [&](TRichEdit* edit, auto match) {
        int n = 0;
        for (int y = edit->Top(); y < edit->Top() + edit->Height(); ++y)
            for (int x = edit->Left(); x < edit->Left() + edit->Width(); ++x) {
                const uint32_t p = form->PresentedPixel(x, y);
                n += match(GetRValue(p), GetGValue(p), GetBValue(p)) ? 1 : 0;
            }
        return n;
    };
    // The wide margins take in strong ink and leave out the paler pixels at the smoothed edges of
    // letters.
    const auto red = [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; };
    const auto dark = [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; };

    TRichEdit* plain = MakeEdit(form, 300, 40);
    TRichEdit* bold = MakeEdit(form, 300, 40);
    // MakeEdit puts both edits at the same place; moved to 60, this one clears the other, which
    // ends at 50.
    bold->SetTop(60);
    for (TRichEdit* edit : {plain, bold}) {
        edit->SetBorderStyle(bsNone);
        edit->SetColor(clWhite);
    }
    // The colour table is defined but no \cf selects from it, so no red may appear.
    Load(*plain, "{\\rtf1\\fs32 WWWWWW {\\colortbl;\\red255\\green0\\blue0;}}");
    Load(*bold, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\fs32\\b WWWWWW \\cf1 WWW}");
    App->ProcessMessages();
    const int plainInk = count(plain, dark), boldInk = count(bold, dark);
    EXPECT_GT(plainInk, 50);
    // Both edits have the same six dark letters, and the red ones do not count as dark, so the
    // extra fifth of ink has to come from the bold weight.
    EXPECT_GT(boldInk, plainInk * 6 / 5);
    EXPECT_EQ(count(plain, red), 0);
    EXPECT_GT(count(bold, red), 30);

    // The control's colour fills the background.
    bold->SetColor(RGB(0, 0, 255));
    App->ProcessMessages();
    // This point is two pixels from the right and bottom edges, away from the text. Presented
    // pixels have an opaque top byte, which the expected colour needs too.
    EXPECT_EQ(form->PresentedPixel(bold->Left() + 298, bold->Top() + 38), 0xFF000000u | RGB(0, 0, 255));
}

TEST_F(RichEditTest, OddTextLaysOutPaintsAndTakesInput) {
    TForm* form = ShowForm();
    TRichEdit* edit = MakeEdit(form, 120, 60);
    edit->SetScrollBars(ssVertical);
    edit->SetFocus();
    const std::string documents[] = {
        "{\\rtf1 lone \\u-10179 high and \\u-8704 low halves}",
        "{\\rtf1 \\u-10179?}",
        "{\\rtf1\\fs1000 huge\\par\\fs2 tiny\\par\\tab\\tab\\tab x}",
        "{\\rtf1 " + std::string(2000, 'w') + "}",
        "{\\rtf1 \\par\\par\\par}",
        "{\\rtf1 {\\b",
    };
    for (const std::string& rtf : documents) {
        Load(*edit, rtf);
        App->ProcessMessages();
        // Every caret position can be reached, selected and painted.
        for (int i = 0; i < 4; ++i)
            Backend->PressKey(VK_DOWN, {ssShift});
        Backend->PressKey(VK_END, {ssShift});
        Backend->PressKey(VK_RIGHT, {ssShift});
        App->ProcessMessages();
        Backend->Click(At(edit, 60, 30));
        Backend->Wheel(At(edit, 60, 30), -240);
        Backend->PressKey(VK_END, {ssCtrl});
        // Two in a row, so that a very short document is also deleted from when nothing is left
        // before the caret.
        Backend->Char("\b");
        Backend->Char("\b");
        App->ProcessMessages();
        // The caret must never stay behind past the end of the shortened content.
        EXPECT_LE(edit->SelStart(), static_cast<int>(edit->Content().Length())) << rtf;
    }
    // A control too small for any text still works.
    edit->SetBounds(10, 10, 3, 3);
    // With no room for a single letter, layout and the Down key still have to finish and leave the
    // text alone.
    edit->SetText("abc");
    App->ProcessMessages();
    Backend->PressKey(VK_DOWN);
    EXPECT_EQ(edit->Text(), "abc");
}
