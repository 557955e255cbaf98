/*
 * Runs the editor's control list and back buffer. ParameterFromCore parks values from the core per
 * parameter in atomics, from any thread. ApplyPendingUpdates hands them to controls on the UI
 * thread, and every event, Draw and DirtyCheck call it first. Tick gets the union of dirty control
 * bounds from DirtyCheck; Draw widens that area over controls that drew text, paints each visible
 * control touching it under the plug-in mutex, records text bounds and cleans what it covered.
 * Mouse events hit-test from the end of the list and keep the pressed control's index in
 * captured_.
 */
#include "editor/Editor.h"

#include "core/PluginCore.h"
#include "editor/EntryText.h"
#include "editor/controls/BitmapControl.h"
#include "editor/draw/Blit.h"
#include "editor/draw/FontCache.h"
#include "editor/draw/ImageCache.h"
#include "editor/draw/PngImage.h"
#include "editor/draw/SysBitmap.h"
#include "platform/Browser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace tarvo {

namespace {

// Stands in for a background image that could not be loaded (a damaged build): the editor keeps
// its full size and its controls stay usable on a plain dark area.
class PlaceholderBackground : public BitmapControl {
public:
    // The placeholder spans the whole editor, so drawing and hit areas keep the editor's full
    // size.
    PlaceholderBackground(PluginCore* plugin, int32_t width, int32_t height)
        : BitmapControl(plugin, 0, 0, controlid::kNone, FrameImage{}, BlendKind::kCopy) {
        rect = {0, 0, width, height};
        targetRect = rect;
    }

    bool Paint(Editor& editor) override {
        Bitmap* back = editor.BackBuffer();
        const ScreenRect area = Intersect(rect, editor.CurrentDrawingRect());
        if (!back || area.Empty())
            return false;
        FillRectangle(back, area.left, area.top, area.Width(), area.Height(), kFillColour, 1.0f,
                      kBlitCopy);
        return true;
    }

private:
    static constexpr Pixel kFillColour = PackPixel(255, 40, 40, 40);
};

// A null blend and kAlpha both give plain alpha blending. Add and dodge also weight by the source
// alpha, and copy ignores alpha.
int BlitModeFor(const BlendSpec* blend) {
    if (!blend)
        return kBlitAlpha;
    switch (blend->kind) {
    case BlendKind::kCopy:
        return kBlitCopy;
    case BlendKind::kAdd:
        return kBlitAdd | kBlitUseAlpha;
    case BlendKind::kDodge:
        return kBlitDodge | kBlitUseAlpha;
    case BlendKind::kAlpha:
        break;
    }
    return kBlitAlpha;
}

bool HasPngExtension(const char* fileName) {
    if (!fileName)
        return false;
    // Only the text after the last dot counts, compared without case: "skin.PNG" passes, while
    // "a.png.bak" and a name without any dot fail.
    const char* dot = std::strrchr(fileName, '.');
    if (!dot)
        return false;
    const char* ext = dot + 1;
    if (std::strlen(ext) != 3)
        return false;
    return std::tolower(static_cast<unsigned char>(ext[0])) == 'p' &&
           std::tolower(static_cast<unsigned char>(ext[1])) == 'n' &&
           std::tolower(static_cast<unsigned char>(ext[2])) == 'g';
}

} // namespace

// Negative sizes are clamped to zero here and in ChangeEditorSize.
Editor::Editor(PluginCore* plugin, int32_t width, int32_t height, int32_t frameRate)
    : plugin_(plugin), width_(std::max(0, width)), height_(std::max(0, height)),
      frameRate_(frameRate) {}

Editor::~Editor() { DestroyControls(); }

void Editor::DestroyControls() {
    // Nothing may keep pointing into the list once it is gone.
    AbortTextEntry();
    keyCatcher = nullptr;
    captured_ = -1;
    hovered_ = -1;
    textBounds_.clear();
    controls_.clear();
}

// ---- window side ------------------------------------------------------------------------------

bool Editor::PresentArea(const ScreenRect&) { return false; }

void Editor::MeasureText(TextStyle& style, const std::string& text, ScreenRect& rect) {
    CachedFont* font = text.empty() ? nullptr : FontForStyle(style);
    // The extent starts empty at the rect's top-left and the font grows it. With a rect 100 wide
    // and text 40 wide, centring moves left by 30.
    ScreenRect extent{rect.left, rect.top, rect.left, rect.top};
    if (font)
        font->DrawText(backBuffer_.get(), text.data(), static_cast<int>(text.size()), extent,
                       textformat::kMeasureOnly);
    const int32_t width = extent.Width();
    const int32_t height = extent.Height();
    if (style.alignment == TextAlign::kCenter)
        rect.left += (rect.Width() - width) / 2;
    else if (style.alignment == TextAlign::kRight)
        rect.left = rect.right - width;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

void Editor::ChangeEditorSize(int32_t width, int32_t height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // An unchanged size keeps the controls. Any other size clears the control list and rebuilds
    // both surfaces, leaving the list empty.
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    DestroyControls();
    backBuffer_.reset();
    spareBitmap_.reset();
    CreateSurfaces();
    // The host's copy of the editor rectangle must follow, not only the instrument's hook.
    if (plugin_)
        plugin_->EditorSizeChanged();
}

int Editor::ShowMessage(const std::string&, const std::string&, int) {
    return messagebox::kNoAnswer;
}

PopupMenu* Editor::RunPopupMenu(PopupMenu&, const ScreenRect&) {
    // The mouse capture is released even though no menu is shown.
    ReleaseCapture();
    return nullptr;
}

void Editor::StartTextEntry(Control*, const TextStyle&, const ScreenRect&, const std::string&,
                            Parameter*) {}

std::optional<std::string> Editor::ChooseFile(const FileDialogRequest&) { return std::nullopt; }

bool Editor::OpenWebAddress(const std::string& address, const std::string& caption,
                            const char* confirmation, const char* errorText) {
    // A null confirmation opens the address without asking. Any answer other than Yes, including
    // no answer without a window, cancels.
    if (confirmation &&
        ShowMessage(confirmation, caption, messagebox::kYesNo | messagebox::kIconQuestion) !=
            messagebox::kAnswerYes)
        return false;
    if (platform::OpenInBrowser(address))
        return true;
    // The error box appears only when errorText is given; the result is true only when the browser
    // call succeeded.
    if (errorText)
        ShowMessage(errorText, caption, messagebox::kOk);
    return false;
}

bool Editor::AttachWindow(void*) { return false; }
void Editor::DetachWindow() {}

bool Editor::ReadClipboardText(std::string& text) {
    text.clear();
    return false;
}

std::unique_ptr<Bitmap> Editor::LoadSkinImage(int32_t resourceId, const char* fileName) {
    // The name only gates the format; the resource id picks the image that is loaded.
    if (!HasPngExtension(fileName))
        return nullptr;
    return LoadPngResource(resourceId);
}

// ---- the core's side --------------------------------------------------------------------------

void Editor::ParameterFromCore(int32_t index, double value, bool normalized) {
    // Indices outside the pending arrays are dropped.
    if (index < 0 || index >= kMaxParameters)
        return;
    if (!normalized) {
        // Plain values need the parameter to convert them; without a plug-in or parameter the
        // value is lost.
        const Parameter* p = plugin_ ? plugin_->ParamAt(index) : nullptr;
        if (!p)
            return;
        value = p->ValueToNormalized(value);
    }
    // A NaN would survive every clamp and reach the frame arithmetic.
    if (std::isnan(value))
        return;
    // The value is stored before its flag is released, so a reader that acquires the flag sees
    // this value. A newer value overwrites an older one that was not yet taken, so only the latest
    // reaches the controls.
    pendingValues_[index].store(value, std::memory_order_relaxed);
    pendingFlags_[index].store(true, std::memory_order_release);
    // The summary flag lets ApplyPendingUpdates skip scanning all parameters when nothing arrived.
    anyPending_.store(true, std::memory_order_release);
}

void Editor::CreateSurfaces() {
    backBuffer_ = std::make_unique<SysBitmap>(width_, height_);
    spareBitmap_ = std::make_unique<MemBitmap>();
    // Values that arrived before the surfaces existed are delivered at once.
    ApplyPendingUpdates();
}

void Editor::ApplyPendingUpdates() {
    // The summary is cleared before the scan, so a value arriving during the scan sets it again
    // and is delivered on a later call.
    if (anyPending_.exchange(false, std::memory_order_acq_rel)) {
        for (int32_t index = 0; index < kMaxParameters; ++index) {
            if (!pendingFlags_[index].exchange(false, std::memory_order_acq_rel))
                continue;
            const double value = pendingValues_[index].load(std::memory_order_relaxed);
            // By position: a control's handler may add controls to the list.
            for (size_t i = 0; i < controls_.size(); ++i) {
                Control* control = controls_[i].get();
                if (control->parameter == index)
                    control->ApplyHostValue(value);
                for (size_t aux = 0; aux < control->auxParameters.size(); ++aux) {
                    if (control->auxParameters[aux].parameter == index) {
                        // Only the first aux slot bound to this parameter gets the value, for each
                        // control.
                        control->ApplyAuxHostValue(static_cast<int32_t>(aux), value);
                        break;
                    }
                }
            }
        }
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        // Requests raised on other threads become MarkDirty(false) here, on the UI thread.
        if (controls_[i]->TakeRedrawRequest())
            controls_[i]->MarkDirty(false);
    }
}

// ---- controls and drawing ---------------------------------------------------------------------

Bitmap* Editor::SkinImage(int32_t id, const char* fileName) {
    // Only successful loads are cached, so a missing or empty image is loaded again on every call.
    if (Bitmap* cached = FindCachedImage(id))
        return cached;
    std::unique_ptr<Bitmap> loaded = LoadSkinImage(id, fileName);
    if (!loaded || loaded->Empty())
        return nullptr;
    return StoreCachedImage(id, std::move(loaded));
}

void Editor::AttachBackground(int32_t imageId, const char* fileName) {
    std::unique_ptr<Control> background;
    if (Bitmap* image = SkinImage(imageId, fileName))
        background = std::make_unique<BitmapControl>(plugin_, 0, 0, controlid::kNone,
                                                     FrameImage::Of(image, 1), BlendKind::kCopy);
    else
        background = std::make_unique<PlaceholderBackground>(plugin_, width_, height_);
    // Put at the front, the background is painted first and hit-tested last. The saved indices
    // shift by one so they still name the same controls.
    controls_.insert(controls_.begin(), std::move(background));
    if (captured_ >= 0)
        ++captured_;
    if (hovered_ >= 0)
        ++hovered_;
}

Control* Editor::AttachControl(std::unique_ptr<Control> control) {
    if (!control)
        return nullptr;
    controls_.push_back(std::move(control));
    return controls_.back().get();
}

Control* Editor::ControlAt(size_t index) const {
    return index < controls_.size() ? controls_[index].get() : nullptr;
}

void Editor::DrawFrame(const FrameImage& image, const ScreenRect& rect, int32_t frame,
                       const BlendSpec* blend) {
    int32_t offset = 0;
    // Frames 0 and 1 both draw from offset 0. Otherwise offset is size times (frame - 1) / frames,
    // rounded; a vertical strip 300 high with 3 frames gives 100 for frame 2 and 200 for frame 3.
    if (image.frames >= 2 && frame >= 2) {
        const int32_t size = image.horizontal ? image.width : image.height;
        offset = static_cast<int32_t>(static_cast<double>(size) * (frame - 1) / image.frames + 0.5);
    }
    if (image.horizontal)
        DrawImageAt(image, rect, offset, 0, blend);
    else
        DrawImageAt(image, rect, 0, offset, blend);
}

void Editor::DrawImageAt(const FrameImage& image, const ScreenRect& rect, int32_t sourceX,
                         int32_t sourceY, const BlendSpec* blend) {
    Bitmap* back = backBuffer_.get();
    if (!back || !image.bitmap || image.bitmap->Empty())
        return;
    const ScreenRect bufferRect{0, 0, back->Width(), back->Height()};
    // Drawing is limited to the rect, the current drawing rectangle and the buffer itself.
    ScreenRect clip = Intersect(Intersect(rect, drawingRect_), bufferRect);
    if (clip.Empty())
        return;
    // The source moves with every pixel the clip cut off the rect's left and top.
    int32_t left = sourceX + (clip.left - rect.left);
    int32_t top = sourceY + (clip.top - rect.top);
    // Keep the source inside the image too: a frame past the last one draws nothing.
    if (left < 0) {
        // Moves the destination by the same amount the source was pulled back to zero.
        clip.left -= left;
        left = 0;
    }
    if (top < 0) {
        clip.top -= top;
        top = 0;
    }
    // The width is also limited to what remains of the image; an offset at or past the image's
    // width leaves nothing to draw.
    const int32_t width = std::min(clip.Width(), image.bitmap->Width() - left);
    const int32_t height = std::min(clip.Height(), image.bitmap->Height() - top);
    if (width <= 0 || height <= 0)
        return;
    const BlitRect area{left, top, left + width, top + height};
    BlitImage(back, image.bitmap, clip.left, clip.top, &area, blend ? blend->weight : 1.0f,
              BlitModeFor(blend));
}

bool Editor::DrawText(TextStyle& style, const std::string& text, const ScreenRect& rect) {
    if (text.empty())
        return true;
    CachedFont* font = FontForStyle(style);
    // While a control paints, the text's placed extent is recorded even when drawTexts is off, so
    // Draw knows where text lands.
    if (font && painting_) {
        paintedText_ = true;
        // Where the text lands, placed as the font places it.
        ScreenRect extent{rect.left, rect.top, rect.left, rect.top};
        font->DrawText(nullptr, text.data(), static_cast<int>(text.size()), extent,
                       textformat::kMeasureOnly);
        const int32_t width = extent.Width();
        int32_t left = rect.left;
        if (style.alignment == TextAlign::kCenter)
            left = static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2 - width / 2);
        else if (style.alignment == TextAlign::kRight)
            left = rect.right - width;
        // kTextOverhang widens the recorded bounds on every side, and they are united with the
        // control's rect.
        paintingBounds_ =
            Unite(paintingBounds_,
                  ScreenRect{left - kTextOverhang, rect.top - kTextOverhang,
                             left + width + kTextOverhang, extent.bottom + kTextOverhang});
    }
    // With drawing switched off, the text counts as drawn and the bounds above are still recorded.
    if (!drawTexts)
        return true;
    if (!font || !backBuffer_)
        return false;
    font->SetTextColour(PackPixel(style.colour));
    int format = textformat::kNoClip;
    if (style.alignment == TextAlign::kCenter)
        format |= textformat::kCenter;
    else if (style.alignment == TextAlign::kRight)
        format |= textformat::kRight;
    // A colour that is not fully opaque asks the font to scale by its alpha.
    if (style.colour.alpha != 255)
        format |= textformat::kAlphaScales;
    ScreenRect target = rect;
    font->DrawText(backBuffer_.get(), text.data(), static_cast<int>(text.size()), target, format);
    return true;
}

bool Editor::DirtyCheck(ScreenRect& area) {
    ApplyPendingUpdates();
    area = {};
    // Each dirty control adds its bounds, which are its text bounds when it last drew text.
    bool dirty = false;
    for (const auto& control : controls_) {
        if (control->NeedsRedraw()) {
            area = Unite(area, BoundsOf(*control));
            dirty = true;
        }
    }
    if (dirty) {
        quietTicks_ = 0;
        return true;
    }
    // IdleTick runs only after more than kQuietTicksBeforeIdle consecutive ticks with nothing
    // dirty, and the count then starts over.
    if (++quietTicks_ > kQuietTicksBeforeIdle) {
        quietTicks_ = 0;
        if (plugin_)
            plugin_->IdleTick();
    }
    return false;
}

ScreenRect Editor::BoundsOf(const Control& control) const {
    const auto drawn = textBounds_.find(&control);
    // Controls that drew text last time are measured by where that text landed, which may reach
    // beyond their rect.
    return drawn == textBounds_.end() ? control.rect : drawn->second;
}

void Editor::Draw(const ScreenRect& area) {
    ApplyPendingUpdates();
    // Images are cut to the area, texts are not: a control with text is drawn whole or not at
    // all, or its text would land on its old self outside the area. The area grows over such
    // controls (and over those the growth reaches in turn).
    ScreenRect grown = area;
    // Repeats until a pass adds nothing. If A's text touches the area, the widened area may then
    // touch B's text, which the next pass takes in.
    for (bool grew = !area.Empty(); grew;) {
        grew = false;
        for (const auto& control : controls_) {
            const ScreenRect bounds = BoundsOf(*control);
            if (control->hidden || !textBounds_.count(control.get()) ||
                Intersect(bounds, grown).Empty())
                continue;
            const ScreenRect united = Unite(grown, bounds);
            grew = grew || united != grown;
            grown = united;
        }
    }
    drawingRect_ = grown;
    {
        // Without a plug-in the lock stays empty and painting runs unlocked.
        std::unique_lock<PlugMutex> lock;
        if (plugin_)
            lock = std::unique_lock<PlugMutex>(plugin_->Mutex());
        for (size_t i = 0; i < controls_.size(); ++i) {
            Control* control = controls_[i].get();
            if (control->hidden || Intersect(BoundsOf(*control), grown).Empty())
                continue;
            painting_ = true;
            paintedText_ = false;
            // Starting from the rect makes the recorded text bounds always cover the rect as well.
            paintingBounds_ = control->rect;
            control->Paint(*this);
            painting_ = false;
            // Bounds are kept only for controls that drew text in this paint; others lose any
            // stale entry.
            if (paintedText_)
                textBounds_[control] = paintingBounds_;
            else
                textBounds_.erase(control);
        }
    }
    // A control outside the area keeps its mark until a redraw reaches it; cleaning it here would
    // lose its change whenever the window repaints only part of itself. Controls with an empty
    // rect have nothing to draw and are cleaned so they cannot keep the editor busy.
    for (const auto& control : controls_) {
        // Controls outside the grown area keep their dirty mark for a later redraw.
        if (control->rect.Empty() || !Intersect(BoundsOf(*control), grown).Empty())
            control->MarkClean();
    }
    // The grown area is presented, because text outside the requested area was redrawn too.
    PresentArea(grown);
}

bool Editor::Tick() {
    ScreenRect area;
    // Nothing is drawn on a tick with no dirty control; the result says whether drawing happened.
    if (!DirtyCheck(area))
        return false;
    Draw(area);
    return true;
}

void Editor::DrawAll() {
    ApplyPendingUpdates();
    // Every control is marked dirty and the full editor area is redrawn.
    MarkAllDirty();
    Draw({0, 0, width_, height_});
}

void Editor::MarkAllDirty() {
    for (size_t i = 0; i < controls_.size(); ++i)
        controls_[i]->MarkDirty(false);
}

// ---- events -----------------------------------------------------------------------------------

int32_t Editor::HitTest(int32_t x, int32_t y) const {
    // From the end of the list backward, so controls added later win over those beneath them.
    // Hidden and grayed controls are never hit.
    for (size_t i = controls_.size(); i-- > 0;) {
        const Control& control = *controls_[i];
        if (control.hidden || control.grayed)
            continue;
        if (control.Contains(x, y))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void Editor::MouseDown(int32_t x, int32_t y, const MouseModifiers& modifiers) {
    ApplyPendingUpdates();
    const int32_t hit = HitTest(x, y);
    if (hit < 0)
        return;
    // The capture index and the last mouse position are set before the gesture starts and before
    // PressAt runs.
    captured_ = hit;
    lastMouseX_ = x;
    lastMouseY_ = y;
    Control* control = controls_[hit].get();
    if (control->parameter >= 0 && plugin_)
        plugin_->BeginParamGesture(control->parameter);
    control->PressAt(x, y, modifiers);
}

void Editor::MouseUp(int32_t x, int32_t y, const MouseModifiers& modifiers) {
    ApplyPendingUpdates();
    // Without a capture, the release goes to whatever control lies under the pointer. An index of
    // -1 becomes a huge size_t, for which ControlAt returns null.
    const int32_t index = captured_ >= 0 ? captured_ : HitTest(x, y);
    captured_ = -1;
    Control* control = ControlAt(static_cast<size_t>(index));
    if (index < 0 || !control)
        return;
    // Read first: the end must name the parameter the press began, whatever the release does.
    const int32_t parameter = control->parameter;
    control->ReleaseAt(x, y, modifiers);
    if (parameter >= 0 && plugin_)
        plugin_->EndParamGesture(parameter);
}

void Editor::MouseDrag(int32_t x, int32_t y, const MouseModifiers& modifiers) {
    ApplyPendingUpdates();
    Control* control = captured_ >= 0 ? ControlAt(static_cast<size_t>(captured_)) : nullptr;
    // The movement is measured from the previous event, and events without movement are skipped.
    if (!control || (x == lastMouseX_ && y == lastMouseY_))
        return;
    const int32_t dx = x - lastMouseX_;
    const int32_t dy = y - lastMouseY_;
    lastMouseX_ = x;
    lastMouseY_ = y;
    control->DragBy(x, y, dx, dy, modifiers);
}

bool Editor::DoubleClick(int32_t x, int32_t y, const MouseModifiers& modifiers) {
    ApplyPendingUpdates();
    // Any capture is dropped first. A doubleClickAsPress control is captured again as a new press
    // and the result is true; others get DoubleClickAt and false.
    captured_ = -1;
    const int32_t hit = HitTest(x, y);
    if (hit < 0)
        return false;
    Control* control = controls_[hit].get();
    if (!control->doubleClickAsPress) {
        control->DoubleClickAt(x, y, modifiers);
        return false;
    }
    captured_ = hit;
    lastMouseX_ = x;
    lastMouseY_ = y;
    control->PressAt(x, y, modifiers);
    return true;
}

void Editor::Wheel(int32_t x, int32_t y, const MouseModifiers& modifiers, int32_t steps) {
    ApplyPendingUpdates();
    // A captured control receives the wheel even when the pointer has left it.
    const int32_t index = captured_ >= 0 ? captured_ : HitTest(x, y);
    if (Control* control = index >= 0 ? ControlAt(static_cast<size_t>(index)) : nullptr)
        control->WheelAt(x, y, modifiers, steps);
}

bool Editor::KeyDown(int32_t x, int32_t y, int32_t key) {
    ApplyPendingUpdates();
    const int32_t hit = HitTest(x, y);
    // Index 0 counts as no hit, so keys over the first control in the list, such as a background
    // added by AttachBackground, go to keyCatcher.
    if (hit <= 0)
        return keyCatcher ? keyCatcher->KeyAt(x, y, key) : false;
    return controls_[hit]->KeyAt(x, y, key);
}

void Editor::FinishTextEntry(Control* control, Parameter* parameter, const std::string& text,
                             bool commit) {
    ApplyPendingUpdates();
    // Cancelled entries and entries without a control change nothing.
    if (!commit || !control)
        return;
    // The entry may outlive its control (the controls were remade meanwhile).
    const bool known = std::any_of(controls_.begin(), controls_.end(),
                                   [control](const auto& c) { return c.get() == control; });
    if (!known)
        return;
    if (!parameter) {
        // The whole entry, up to the control's own limit: cutting it to the 31 characters of a
        // parameter entry would silently shorten the program names the user types.
        control->AcceptEntryText(entrytext::CutToCharacters(text, control->textEntryLength));
        return;
    }
    // Parameter entries are cut to kMaxEntryCommitChars characters before parsing.
    const std::string committed = entrytext::CutToCharacters(text, kMaxEntryCommitChars);
    double plain = 0.0;
    if (parameter->type == kParamEnumeration) {
        int32_t found = 0;
        // Text matching no display entry selects plain value 0.
        plain = parameter->FindDisplayText(committed.c_str(), found) ? found : 0;
    } else {
        const std::optional<double> number = entrytext::ParseNumber(committed);
        // Anything that is not a finite number leaves the parameter alone.
        if (!number)
            return;
        // For negateDisplay parameters the typed number's sign is flipped to get the stored value.
        plain = parameter->negateDisplay ? -*number : *number;
    }
    // Converted to 0..1 and routed through ApplyUserValue, which pushes it to the core unless it
    // equals the current value.
    control->ApplyUserValue(parameter->ValueToNormalized(plain));
}

} // namespace tarvo
