/*
 * Keeps each text behind its own pointer, so growing or moving the vector never moves a string
 * that record views point into.
 */
#include "resources/RecordTexts.h"

#include <iterator>
#include <utility>

std::string_view RecordTexts::Keep(std::string text) {
    texts_.push_back(std::make_unique<const std::string>(std::move(text)));
    return *texts_.back();
}

void RecordTexts::Adopt(RecordTexts&& other) {
    texts_.insert(texts_.end(), std::make_move_iterator(other.texts_.begin()),
                  std::make_move_iterator(other.texts_.end()));
    other.texts_.clear();
}

void RecordTexts::Clear() {
    texts_.clear();
}
