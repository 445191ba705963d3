#pragma once

#include "resources/ResoureConfigInfo.h"

#include <mutex>
#include <string>

// What a resource run killed before its end leaves for the next start to settle, in the staging
// folder: the arrivals record of the game files it placed (ArrivalRecord), and the half-written
// files of its workers. Made and run at the start, once version.txt is in the local map and
// before anything compares with it.
class InterruptedRunRecovery {
public:
    // `resources` is the manager's local resource map, changed only while holding `lock`; the
    // folders end with their separator.
    InterruptedRunRecovery(std::mutex& lock,
                           ResoureConfigMap& resources,
                           std::string rootFolder,
                           std::string stagingFolder);

    // Folds the files the record says reached their target into the map and version.txt, then
    // removes what the run left in the staging folder. When version.txt cannot be written, the
    // record and the staged files stay for the next start.
    void Run();

private:
    // False when version.txt could not take the record in.
    bool FoldArrivals();
    void RemoveLeftovers();

    std::mutex& lock_;
    ResoureConfigMap& resources_;
    std::string rootFolder_;
    std::string stagingFolder_;
};
