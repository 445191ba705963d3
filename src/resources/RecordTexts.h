#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The texts that parsed records point into (a config body, version.txt, launcher_manifest.txt, an
// arrivals record). Records hold views of their fields instead of copies: with hundreds of
// thousands of lines a copy per field costs more than the text itself. A kept text stays at its
// address until Clear or the store's end, whatever happens to the store (moves included), so a
// record stays valid as long as the store it came with.
class RecordTexts {
public:
    // Keeps `text` and returns a view of the kept copy.
    std::string_view Keep(std::string text);
    // Takes over every text of `other`; views of them stay valid.
    void Adopt(RecordTexts&& other);
    void Clear();

private:
    std::vector<std::unique_ptr<const std::string>> texts_;
};
