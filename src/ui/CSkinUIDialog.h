#pragma once

#include "ui/CDialogBase.h"
#include "ui/Image.h"
#include "ui/UIDataBase.h"

#include <memory>

// A content dialog that lives inside a frame (its LinkedDialog): it paints the part of the
// frame's artwork it covers, so frame and content look like one window, and it moves with the
// frame. It owns the data record it shows.
class CSkinUIDialog : public CDialogBase {
public:
    explicit CSkinUIDialog(CDialogBase* owner = nullptr);
    ~CSkinUIDialog() override;

    // Replaces the background image; it is stretched over the whole content.
    void SetBackgroundImage(const ui::Image& image) override;
    const ui::Image& BackgroundImage() const { return background_; }

    void SetData(std::unique_ptr<UIDataBase> record);
    const UIDataBase* Data() const { return data_.get(); }

    // Brings the content to the front and re-synchronises it with its frame.
    void OnShown() override;
    // Paints the content; here the background image.
    virtual void PaintContent(ui::Canvas& canvas);
    // Called when the content has been resized: re-synchronises it with its frame.
    virtual void OnResized();
    virtual bool ShouldPaintBackground() const { return true; }

protected:
    void PaintWindow(ui::Canvas& canvas) override;
    void OnWindowResized() override;

private:
    ui::Image background_;
    std::unique_ptr<UIDataBase> data_;
};
