#pragma once

#include "ui/Toolkit.h"

#include <QEventLoop>

// A nested Qt event loop that the launcher's own windows end.
class QtModalLoop : public toolkit::ModalLoop {
public:
    int Run() override;
    void End(int result) override;

private:
    QEventLoop loop_;
    int result_ = 0;
    bool ended_ = false;
};
