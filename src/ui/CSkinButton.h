#pragma once

#include "ui/CSkinControl.h"
#include "ui/Image.h"
#include "ui/SkinFont.h"

#include <cstdint>
#include <functional>
#include <string>

// A button drawn from two images, normal and hover (pressed looks like hover), with its caption
// centred on top. A press and a release over the button is a click, handed to Clicked.
//
// State table (every change repaints):
//   left button down     State != 2          -> 2
//   left button up       State != 1          -> 1   (also when released outside the button)
//   mouse move           Tracking == 0       -> Tracking := 1 (enter and leave are reported)
//   mouse move           State == 1          -> 3
//   mouse enters         State == 1          -> 3, Tracking := 0
//   mouse leaves         State != 1          -> 1, Tracking := 0
class CSkinButton : public CSkinControl {
public:
    explicit CSkinButton(CDialogBase* owner);
    ~CSkinButton() override;

    static constexpr int kNormal = 1;
    static constexpr int kPressed = 2;
    static constexpr int kHovered = 3;

    ui::Image NormalImage;
    ui::Image HoverImage;
    std::string FontFace = "微软雅黑";
    int FontSize = 10;
    SkinFontStyle FontStyle = kFontRegular;
    SkinFontUnit FontUnit = SkinFontUnit::Pixel;
    uint32_t TextColor = 0xFFFFFFFF;
    int Tracking = 0;
    int State = kNormal;
    // Runs on every click; may end the button's window.
    std::function<void()> Clicked;

    // Loads the two PNG resources, replacing both images.
    void SetImages(int normalPngId, int hoverPngId);
    // The caption (UTF-8).
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    // A click, as the mouse makes it.
    void Click();

    void Paint(ui::Canvas& canvas) const override;
    bool TakesMouse() const override { return true; }
    void MousePressed() override;
    void MouseReleased(bool inside) override;
    void MouseMoved() override;
    void MouseEntered() override;
    void MouseLeft() override;

private:
    void SetState(int state);

    std::string text_;
};
