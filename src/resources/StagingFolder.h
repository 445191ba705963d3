#pragma once

#include <set>
#include <string>
#include <vector>

// The updater's own folder below the game root (kStagingFolderName): each worker writes its files
// in a folder "w<N>" of its own, under names "<process id>-<counter>", and the resource run keeps
// its arrivals record and its log of new files there. Clean-up removes only names of that form, through a handle of the
// real folder (platform::FolderHandle): a link standing in the folder's place, or under one of
// those names, is removed as a link and never followed, and nothing else is touched.
//
// Its folder "resume" holds the parts of large files and their checkpoints (FileCheckpoint's
// names), which outlive a run: Clean leaves them to the next resource run, which goes on from them
// or prunes them (PruneParts), and removes the folder once it is empty.
class StagingFolder {
public:
    // `path` ends with its separator.
    explicit StagingFolder(std::string path);

    // Removes the staged files but those named in `keep` ("w1/4711-9", as the arrivals record
    // names them), the arrivals record and the log of new files unless `keepRecord`, the worker
    // folders left empty and the folder itself once empty.
    void Clean(const std::set<std::string>& keep = {}, bool keepRecord = false) const;

    // The parts and checkpoints in the resume folder, when it is a real folder.
    std::vector<std::string> PartFileNames() const;
    // Removes from the resume folder every part and checkpoint whose key is not in `keepKeys`.
    void PruneParts(const std::set<std::string>& keepKeys) const;

    // "<digits>-<digits>", as the file processors name what they stage.
    static bool IsStagedFileName(const std::string& name);
    // "w<digits>", a worker's folder.
    static bool IsWorkerFolderName(const std::string& name);

private:
    std::string path_;
};
