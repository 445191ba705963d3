#pragma once

#include "resources/RecordTexts.h"
#include "resources/ResoureConfigInfo.h"

#include "platform/File.h"

#include <functional>
#include <string>

// The record of the game files placed during a resource run, kept in the staging folder so that a
// run killed at any moment, or cut by a power failure, keeps every file it placed. A placement is
// a line with the staged file's name and the file's manifest line; a rename that failed adds a
// line with the staged name alone. Read back, a placement counts when it was not taken back and
// its staged file is gone; a staged file still there never reached its target. A file made where
// it belongs (nothing stood there) has an empty staged name: its line counts as it stands.
//
// The owner keeps this order for a batch of files: their content is on the disk first (one sync
// of the file system), then their lines are written and committed (on the disk), and only then
// are they renamed over their targets; a failed rename's line is committed before its staged file
// is removed. After a power cut a line therefore never vouches for bytes the disk does not hold.
//
// Not thread-safe: the owner writes under its own lock.
class ArrivalRecord {
public:
    // Creates the record at `path`, empty.
    bool Open(const std::string& path);
    // Opens the record at `path` for more lines, making it when missing: what an earlier run wrote
    // stays until version.txt holds it.
    bool Continue(const std::string& path);
    bool IsOpen() const { return file_.IsOpen(); }
    void Close() { file_.Close(); }

    // The file of `record` is about to leave the staged file `stagedName` for its target.
    void Placing(const std::string& stagedName, const ResoureConfigInfo& record);
    // The file of `record` was made where it belongs; its content is on the disk already.
    void MadeInPlace(const ResoureConfigInfo& record);
    // The rename from `stagedName` failed; the staged file is removed next.
    void NotPlaced(const std::string& stagedName);
    // Puts the lines written since the last commit on the disk; false when that failed (the
    // renames they announce must then not happen).
    bool Commit();

    // The manifest lines of the placements in a record's `text` that reached their target, in
    // the order they were made (a later line of a name is the later truth). A line cut short by
    // the kill counts for nothing. `stagedFileExists` says whether a staged file is still there.
    // The text the lines point into goes into `texts`.
    static ResoureConfigList ReadPlaced(const std::string& text,
                                        RecordTexts& texts,
                                        const std::function<bool(const std::string& stagedName)>& stagedFileExists);

private:
    platform::File file_;
    std::string line_;  // the line being written: kept, so that a run's lines reuse one buffer
};
