#pragma once

#include "resources/RecordTexts.h"
#include "resources/ResoureConfigInfo.h"

#include <mutex>
#include <string>

// What a resource run cut short (killed, or by a power cut) leaves for the next start to settle, in
// the staging folder: the arrivals record of the game files it placed (ArrivalRecord), the
// half-written files of its workers, and the names of the new files it wrote where they belong
// (NewFileLog). Made and run at the start, once version.txt is in the local map and before
// anything compares with it.
class InterruptedRunRecovery {
public:
    // `resources` is the manager's local resource map and `texts` what its records point into,
    // both changed only while holding `lock`; the folders end with their separator.
    InterruptedRunRecovery(std::mutex& lock,
                           ResoureConfigMap& resources,
                           RecordTexts& texts,
                           std::string rootFolder,
                           std::string gameFolder,
                           std::string stagingFolder);

    // First removes the new files no placement in the record vouches for and the staged files the
    // record does not name (half-written ones, however large: a full disk gets its room back
    // before anything is written), then folds the files the record
    // says reached their target into the map and version.txt, then removes the rest. When
    // version.txt cannot be written, the record and the staged files it names stay for the next
    // start: they are its evidence of what never reached its target.
    void Run();

private:
    std::mutex& lock_;
    ResoureConfigMap& resources_;
    RecordTexts& texts_;
    void RemoveUnplacedNewFiles(const ResoureConfigList& arrived) const;

    std::string rootFolder_;
    std::string gameFolder_;
    std::string stagingFolder_;
};
