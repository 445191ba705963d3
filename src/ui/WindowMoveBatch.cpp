/*
 * Queues native moves only for windows not already in place and hands them to the toolkit in one
 * call, emptying the queue after each Apply.
 */
#include "ui/WindowMoveBatch.h"

#include "ui/CDialogBase.h"

void WindowMoveBatch::Add(CDialogBase* window, const ui::Point& position) {
    if (window && window->Pos() != position)
        moves_.push_back({&window->Native(), position});
}

void WindowMoveBatch::Apply() {
    if (!moves_.empty())
        toolkit::MoveWindows(moves_);
    moves_.clear();
}
