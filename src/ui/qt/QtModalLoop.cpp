/*
 * Runs a nested dialog event loop until End. An End that comes before Run makes Run return the
 * stored result at once, without entering the loop.
 */
#include "ui/qt/QtModalLoop.h"

int QtModalLoop::Run() {
    if (!ended_)
        loop_.exec(QEventLoop::DialogExec);
    return result_;
}

void QtModalLoop::End(int result) {
    result_ = result;
    ended_ = true;
    loop_.exit(result);
}
