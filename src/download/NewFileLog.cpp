#include "download/NewFileLog.h"

bool NewFileLog::Open(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    failed_ = !file_.CreateForWrite(path, platform::File::KeepMode);
    return !failed_;
}

bool NewFileLog::Note(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    // The line leaves in one write (the buffer is empty between notes). After a failed write a
    // half line could run into the next one.
    failed_ = failed_ || !file_.Write(name.data(), name.size()) || !file_.Write("\r\n", 2) || !file_.Flush();
    return !failed_;
}

std::vector<std::string> NewFileLog::ReadNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        if (end > start)
            names.push_back(text.substr(start, end - start));
    }
    return names;
}
