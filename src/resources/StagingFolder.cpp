#include "resources/StagingFolder.h"

#include "base/Trace.h"
#include "download/FileCheckpoint.h"
#include "platform/FileSystem.h"
#include "platform/FolderHandle.h"
#include "platform/Paths.h"
#include "resources/ManifestFormat.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using platform::FolderHandle;

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the staged files inside the worker folder `name` but those in `keep`; true when the
// folder is empty afterwards.
bool CleanWorkerFolder(const FolderHandle& staging, const std::string& name, const std::set<std::string>& keep) {
    FolderHandle worker;
    if (!worker.OpenChild(staging, name))
        return false;
    std::vector<FolderHandle::Entry> entries;
    worker.List(entries);
    bool empty = true;
    for (const FolderHandle::Entry& entry : entries) {
        bool ours = StagingFolder::IsStagedFileName(entry.name) && entry.kind != FolderHandle::Kind::Folder;
        if (ours && keep.count(name + "/" + entry.name) == 0 && worker.RemoveEntry(entry.name))
            continue;
        empty = false;
    }
    return empty;
}

// The path without its trailing separators, as folder handles open it.
std::string WithoutSeparator(std::string path) {
    while (path.size() > 1 && platform::IsPathSeparator(path.back()))
        path.pop_back();
    return path;
}

// The parts and checkpoints of the real resume folder inside the real staging folder, opened in
// `resume`; none when either is missing or not a real folder.
std::vector<FolderHandle::Entry> ListParts(const std::string& stagingPath, FolderHandle& resume) {
    std::vector<FolderHandle::Entry> entries, parts;
    FolderHandle staging;
    if (!staging.Open(WithoutSeparator(stagingPath)) || !resume.OpenChild(staging, kResumeFolderName) ||
        !resume.List(entries))
        return parts;
    std::string key;
    for (FolderHandle::Entry& entry : entries) {
        if (entry.kind != FolderHandle::Kind::Folder && FileCheckpoint::IsOwnFileName(entry.name, key))
            parts.push_back(std::move(entry));
    }
    return parts;
}

}  // namespace

StagingFolder::StagingFolder(std::string path) : path_(std::move(path)) {}

bool StagingFolder::IsStagedFileName(const std::string& name) {
    std::size_t dash = name.find('-');
    return dash != std::string::npos && AllDigits(name.substr(0, dash)) && AllDigits(name.substr(dash + 1));
}

bool StagingFolder::IsWorkerFolderName(const std::string& name) {
    return name.size() > 1 && name[0] == 'w' && AllDigits(name.substr(1));
}

void StagingFolder::Clean(const std::set<std::string>& keep, bool keepRecord) const {
    const std::string path = WithoutSeparator(path_);
    if (platform::RemoveLink(path)) {
        TraceLine("已移除非本程序创建的链接\t" + path);
        return;
    }
    FolderHandle staging;
    if (!staging.Open(path))
        return;
    std::vector<FolderHandle::Entry> entries;
    staging.List(entries);
    for (const FolderHandle::Entry& entry : entries) {
        if (entry.name == kArrivalsFileName || entry.name == kNewFilesFileName) {
            if (!keepRecord)
                staging.RemoveEntry(entry.name);
        } else if (IsWorkerFolderName(entry.name)) {
            if (entry.kind != FolderHandle::Kind::Folder)
                staging.RemoveEntry(entry.name);  // a link (or a file) where a worker's folder belongs
            else if (CleanWorkerFolder(staging, entry.name, keep))
                staging.RemoveFolder(entry.name);
        } else if (entry.name == kResumeFolderName) {
            if (entry.kind != FolderHandle::Kind::Folder)
                staging.RemoveEntry(entry.name);  // a link (or a file) where the resume folder belongs
            else
                staging.RemoveFolder(entry.name);  // refused while a part is kept there
        }
    }
    staging.Close();
    platform::RemoveFolder(path);  // refused while anything is left; never follows a link
}

std::vector<std::string> StagingFolder::PartFileNames() const {
    FolderHandle resume;
    std::vector<std::string> names;
    for (FolderHandle::Entry& entry : ListParts(path_, resume)) {
        if (entry.kind == FolderHandle::Kind::File)
            names.push_back(std::move(entry.name));
    }
    return names;
}

void StagingFolder::PruneParts(const std::set<std::string>& keepKeys) const {
    FolderHandle resume;
    std::string key;
    for (const FolderHandle::Entry& entry : ListParts(path_, resume)) {
        if (FileCheckpoint::IsOwnFileName(entry.name, key) && keepKeys.count(key) == 0)
            resume.RemoveEntry(entry.name);
    }
}
