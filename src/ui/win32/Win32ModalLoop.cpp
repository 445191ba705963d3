#include "ui/win32/Win32ModalLoop.h"

#include <windows.h>

int Win32ModalLoop::Run() {
    MSG message;
    while (!ended_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT belongs to the outermost loop: leave it for that one.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return result_;
}

void Win32ModalLoop::End(int result) {
    result_ = result;
    ended_ = true;
    // Wakes GetMessage should End come from outside a message handler.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}
