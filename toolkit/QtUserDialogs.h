#pragma once

#include "UserDialogs.h"

// The real boxes: QMessageBox and QInputDialog over the active window.
class QtUserDialogs : public UserDialogs
{
public:
    MsgAnswer messageBox(const MessageBoxRequest &request) override;
    QString inputPrompt(const InputPromptRequest &request) override;
    void beep() override;
};
