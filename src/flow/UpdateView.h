#pragma once

#include "flow/UpdateOutcome.h"

#include <string>

// Which button answered a question: the values a message box returns.
enum class UpdateAnswer : int {
    First = 1,   // the left button ("确定", "重试")
    Second = 7,  // the right button ("取消", "退出"), or the question closed otherwise
};

// What the update flow shows and asks: the launcher window, tolm-update's console output and a
// test's recording fake are its faces. The flow decides, a face only presents; every call comes
// from the thread that runs the flow.
class UpdateView {
public:
    virtual ~UpdateView() = default;

    // The stage line: what the run is doing now.
    virtual void ShowStage(const std::string& text) = 0;
    // The status line beside the bar (speed, sizes, files checked); empty clears it.
    virtual void ShowStatus(const std::string& line) = 0;
    // The loading tip of a running download, refreshed every second. Apart from the stage line so
    // a face without room for it can leave it out; the window shows it in the stage line's place.
    virtual void ShowTip(const std::string& text) = 0;
    // The bar's fill, 0 to 1.
    virtual void ShowProgress(float ratio) = 0;
    // A question with two buttons; empty captions give the face's own "确定" and "取消". Returns
    // once answered (the flow's reports may be handled meanwhile: see UpdateFlow).
    virtual UpdateAnswer Ask(const std::string& text, const std::string& first, const std::string& second) = 0;
    // A notice with one button; returns once acknowledged.
    virtual void Notify(const std::string& text) = 0;
    // The run is over with `outcome`: the face says its last and returns the code the process
    // ends with, which the flow then ends it with.
    virtual int End(UpdateOutcome outcome) = 0;
};
