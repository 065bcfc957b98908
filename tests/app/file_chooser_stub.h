// The file dialogs' chooser for application tests: records what it is asked,
// may run something while it is "open", and answers a path (empty: cancel).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/afxdlgs.h"

namespace apptest {

class FileChooserStub : public PlatformFileChooser {
public:
    FileChooserStub() { m_previous = PlatformSetFileChooser(this); }
    ~FileChooserStub() override { PlatformSetFileChooser(m_previous); }
    FileChooserStub(const FileChooserStub&) = delete;
    FileChooserStub& operator=(const FileChooserStub&) = delete;

    bool Choose(const PlatformFileRequest& request, std::string* path) override
    {
        requests.push_back(request);
        if (whileOpen)
            whileOpen();
        *path = answer;
        return !answer.empty();
    }

    std::vector<PlatformFileRequest> requests;
    std::function<void()> whileOpen;
    std::string answer;

private:
    PlatformFileChooser* m_previous = nullptr;
};

}  // namespace apptest
