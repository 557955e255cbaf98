// What the controls put into the back buffer: the frame a value picks, clipping at the area being
// redrawn, and a background that survives a missing image.

#include "editor/controls/BitmapControl.h"
#include "editor/controls/StripKnobControl.h"
#include "editor/controls/TextControl.h"
#include "editor/draw/Blit.h"
#include "editor/draw/FontCache.h"
#include "tests/support/EditorTestPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvo {
namespace {

using test::EditorTestPlugin;
using test::FrameColour;

// Paper fills the buffer with this colour, so any pixel still equal to it was not drawn.
constexpr Pixel kUntouched = PackPixel(255, 1, 2, 3);

// Each pixel tells where in the image it came from.
Pixel Where(int x, int y) { return PackPixel(255, x, y, 77); }

// Images are cached by id, so a second call with the same id returns the first image whatever size
// it asks for. A fresh image has each pixel set from Where, so a drawn pixel shows which source
// pixel it came from.
Bitmap* PositionImage(int id, int width, int height) {
    if (Bitmap* cached = FindCachedImage(id))
        return cached;
    auto image = std::make_unique<MemBitmap>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image->Row(y)[x] = Where(x, y);
    }
    return StoreCachedImage(id, std::move(image));
}

void Paper(Bitmap& back) {
    // The whole back buffer is filled with a copy blend at full weight.
    FillRectangle(&back, 0, 0, back.Width(), back.Height(), kUntouched, 1.0f, kBlitCopy);
}

Pixel At(const Editor& editor, int x, int y) { return editor.BackBuffer()->Row(y)[x]; }

TEST(EditorDraw, FrameChoiceOfAValue) {
    struct Case {
        int frames;
        double value;
        int frame;
    };
    // Every case fits value * (frames - 1), clamped to 0..1 and rounded half up, plus one. With 5
    // frames, 0.1249 * 4 = 0.4996 gives frame 1 and 0.125 * 4 = 0.5 gives frame 2. NaN and
    // negative values give frame 1, huge values give the last frame, and 0 or 1 frames always give
    // frame 1.
    const Case cases[] = {
        {1, 0.7, 1},    {0, 1.0, 1},   {2, 0.49, 1},         {2, 0.5, 2},   {5, 0.0, 1},
        {5, 0.1249, 1}, {5, 0.125, 2}, {5, 0.5, 3},          {5, 1.0, 5},   {5, 3.0, 5},
        {5, -0.1, 1},   {5, -50.0, 1}, {5, std::nan(""), 1}, {5, 1e300, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameForValue(c.frames, c.value), c.frame) << c.frames << " frames, " << c.value;
}

TEST(EditorDraw, ABitmapControlShowsTheFrameOfItsValue) {
    struct Case {
        int imageId;
        bool horizontal;
        double value;
        int frame;
    };
    // The 12 x 10 frames are four to a strip. Vertically, 0.26 * 3 = 0.78 rounds to frame 2;
    // horizontally, 0.7 * 3 = 2.1 rounds to frame 3.
    const Case cases[] = {
        {9101, false, 0.0, 1}, {9101, false, 0.26, 2}, {9101, false, 1.0, 4},
        {9102, true, 0.0, 1},  {9102, true, 0.7, 3},   {9102, true, 1.0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.horizontal ? "horizontal " : "vertical ") << c.value);
        EditorTestPlugin plugin;
        const FrameImage image = FrameImage::Of(
            test::FramedTestImage(c.imageId, 12, 10, 4, c.horizontal), 4, c.horizontal);
        auto* control =
            plugin.Add<BitmapControl>(30, 20, controlid::kNone, image, BlendKind::kCopy);
        plugin.Attach();
        // The control takes the size of one frame, 12 x 10, from its position; right and bottom
        // are exclusive.
        EXPECT_EQ(control->rect, (ScreenRect{30, 20, 42, 30}));
        control->value = c.value;
        HeadlessEditor& editor = plugin.Headless();
        Paper(*editor.BackBuffer());
        editor.DrawAll();
        EXPECT_EQ(At(editor, 30, 20), FrameColour(c.frame));
        EXPECT_EQ(At(editor, 41, 29), FrameColour(c.frame));
        // The column just right of the control and the row just below it stay unpainted.
        EXPECT_EQ(At(editor, 42, 29), kUntouched);
        EXPECT_EQ(At(editor, 41, 30), kUntouched);
    }
}

TEST(EditorDraw, FrameOffsetsAreRoundedWhenTheImageDoesNotDivideEvenly) {
    // Ten rows in three frames of three: frame 2 starts at row int(3.33 + 0.5) = 3, frame 3 at
    // row int(6.67 + 0.5) = 7.
    EditorTestPlugin plugin;
    // The image is 2 x 10 with three frames, so the value steps 0, 0.5 and 1 pick frames 1 to 3.
    auto* knob = plugin.Add<StripKnobControl>(0, 0, EditorTestPlugin::kCutoff,
                                              FrameImage::Of(PositionImage(9103, 2, 10), 3),
                                              BlendKind::kCopy, 1.0);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    const int firstRow[] = {0, 3, 7};
    for (int frame = 1; frame <= 3; ++frame) {
        knob->value = (frame - 1) / 2.0;
        editor.DrawAll();
        EXPECT_EQ(At(editor, 1, 0), Where(1, firstRow[frame - 1])) << "frame " << frame;
        // Two rows into the frame the source row is firstRow + 2, so each frame is drawn from its
        // rounded start row.
        EXPECT_EQ(At(editor, 1, 2), Where(1, firstRow[frame - 1] + 2)) << "frame " << frame;
    }
}

TEST(EditorDraw, DrawingIsClippedToTheAreaBeingRedrawnAndToTheBuffer) {
    EditorTestPlugin plugin;
    // Both controls share one 16 x 16 single-frame image.
    const FrameImage image = FrameImage::Of(PositionImage(9104, 16, 16), 1);
    plugin.Add<BitmapControl>(10, 10, controlid::kNone, image, BlendKind::kCopy);
    plugin.Add<BitmapControl>(192, 90, controlid::kNone, image, BlendKind::kCopy); // half outside
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    Paper(*editor.BackBuffer());

    // The clip is left, top, right, bottom, with right and bottom exclusive. The control sits at
    // 10,10, so clip corner 14,16 maps to source pixel 4,6.
    editor.Draw({14, 16, 18, 19});
    EXPECT_EQ(At(editor, 14, 16), Where(4, 6)); // the source moved with the clip
    EXPECT_EQ(At(editor, 17, 18), Where(7, 8));
    EXPECT_EQ(At(editor, 13, 16), kUntouched);
    EXPECT_EQ(At(editor, 18, 16), kUntouched);
    EXPECT_EQ(At(editor, 14, 15), kUntouched);
    EXPECT_EQ(At(editor, 14, 19), kUntouched);

    // The second control spans 192..208 by 90..106 but the buffer ends at 199,99, which must show
    // source pixel 7,9 of that control.
    editor.Draw({150, 80, 400, 300});
    EXPECT_EQ(At(editor, 199, 99), Where(7, 9));
}

TEST(EditorDraw, TheBackgroundCoversItsImageAndGoesFirst) {
    EditorTestPlugin plugin;
    // Caches the 200 x 100 image under id 9105 before AttachBackground names that id.
    PositionImage(9105, 200, 100);
    auto* knob = plugin.Add<StripKnobControl>(0, 0, EditorTestPlugin::kCutoff,
                                              FrameImage::Of(PositionImage(9106, 8, 8), 1),
                                              BlendKind::kCopy, 1.0);
    HeadlessEditor& editor = plugin.Headless();
    editor.AttachBackground(9105, "back.PNG");
    plugin.Attach();
    // The background is attached after the knob was added yet sits at index 0, so it is drawn
    // first and the knob over it.
    ASSERT_EQ(editor.ControlCount(), 2u);
    auto* background = dynamic_cast<BitmapControl*>(editor.ControlAt(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->rect, (ScreenRect{0, 0, 200, 100}));
    EXPECT_EQ(background->parameter, controlid::kNone);
    EXPECT_EQ(background->blend.kind, BlendKind::kCopy);
    EXPECT_EQ(editor.ControlAt(1), knob);
    editor.DrawAll();
    // At 150,50, outside the 8 x 8 knob, the background's own source pixel shows through.
    EXPECT_EQ(At(editor, 150, 50), Where(150, 50));
}

TEST(EditorDraw, AMissingBackgroundImageLeavesAUsableEditor) {
    // None of these names, including a null one, yields an image.
    for (const char* name :
         {"resources/img/missing.png", "back.bmp", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? name : "no name");
        EditorTestPlugin plugin;
        HeadlessEditor& editor = plugin.Headless();
        EXPECT_EQ(editor.SkinImage(9199, name), nullptr);
        editor.AttachBackground(9199, name);
        // A knob whose image is missing too.
        auto* knob = plugin.Add<StripKnobControl>(20, 20, EditorTestPlugin::kCutoff,
                                                  FrameImage::Of(editor.SkinImage(9198, name), 5),
                                                  BlendKind::kAlpha, 1.0);
        plugin.Attach();
        ASSERT_EQ(editor.ControlCount(), 2u);
        // Without an image the background still covers the full 200 x 100 editor.
        EXPECT_EQ(editor.ControlAt(0)->rect, (ScreenRect{0, 0, 200, 100}));
        Paper(*editor.BackBuffer());
        editor.DrawAll();
        const Pixel fill = At(editor, 199, 99);
        EXPECT_NE(fill, kUntouched);
        EXPECT_EQ(At(editor, 0, 0), fill);
        // The fallback is a fill of the whole buffer in a dark colour, with a channel sum under 3
        // * 128.
        EXPECT_LT(PixelRed(fill) + PixelGreen(fill) + PixelBlue(fill), 3 * 128);

        // The knob's image is missing as well: it has no area, so the press lands on the
        // background and nothing breaks.
        editor.MouseDown(20, 20, {true, false, false, false, false});
        editor.MouseUp(20, 20, {true, false, false, false, false});
        // The knob keeps 0.5 and nothing reaches the host, because the press fell on the
        // background, which has no parameter.
        EXPECT_EQ(knob->value, 0.5);
        EXPECT_TRUE(plugin.calls.empty());
    }
}

TEST(EditorDraw, TextStartsAtTheTopOfItsRectInTheStyleColourAndAlignment) {
    TextStyle style;
    style.colour = {255, 250, 0, 0};
    style.alignment = TextAlign::kRight;
    // The text checks need a font for the style, so without one the test is skipped, not failed.
    if (!FontForStyle(style))
        GTEST_SKIP() << "no font on this machine";
    EditorTestPlugin plugin;
    auto* text = plugin.Add<TextControl>(ScreenRect{20, 30, 180, 60}, style, "Init");
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();

    // Changed pixels: where, and the reddest of them.
    const auto inked = [&] {
        ScreenRect box{};
        int reddest = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                const Pixel p = At(editor, x, y);
                if (p == kUntouched)
                    continue;
                box = Unite(box, ScreenRect{x, y, x + 1, y + 1});
                reddest = std::max(reddest, PixelRed(p) - PixelGreen(p));
            }
        }
        return std::make_pair(box, reddest);
    };
    Paper(*editor.BackBuffer());
    editor.DrawAll();
    const auto [right, redRight] = inked();
    ASSERT_FALSE(right.Empty());
    EXPECT_GE(right.top, 30);
    EXPECT_LT(right.top, 45); // from the top, not centred in the rect
    EXPECT_LE(right.right, 180);
    // Right alignment puts all ink in the right half of the rect and no further than its right
    // edge at 180.
    EXPECT_GT(right.left, 100);
    EXPECT_GT(redRight, 100);

    text->textStyle.alignment = TextAlign::kLeft;
    Paper(*editor.BackBuffer());
    editor.DrawAll();
    // With left alignment the ink starts before 30, close to the rect's left edge at 20.
    EXPECT_LT(inked().first.left, 30);

    editor.drawTexts = false;
    Paper(*editor.BackBuffer());
    editor.DrawAll();
    EXPECT_TRUE(inked().first.Empty());
    // The second DrawAll runs on the still-clean buffer without repapering, so empty text must add
    // nothing even with text drawing back on.
    text->SetText("");
    editor.drawTexts = true;
    editor.DrawAll();
    EXPECT_TRUE(inked().first.Empty());
}

} // namespace
} // namespace tarvo
