// Texts kept as UTF-8 one after another in a single block, each found by its place and length:
// a text costs its bytes and eight more, instead of an object and an allocation of its own, which
// matters for the paths of tens of thousands of songs.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <vector>

class PackedUtf8 {
public:
    size_t size() const { return spans_.size(); }
    void reserve(size_t count) { spans_.reserve(count); }
    // New entries are empty texts.
    void resize(size_t count) { spans_.resize(count); }
    QByteArrayView At(size_t i) const {
        const Span& span = spans_.at(i);
        return QByteArrayView(bytes_.constData() + span.at, span.length);
    }
    // Replaces the text of entry `i`; the bytes of the old one are given back at the next
    // compaction.
    void Set(size_t i, QByteArrayView text) {
        Span& span = spans_.at(i);
        unused_ += span.length;
        span = Span{static_cast<quint32>(bytes_.size()), static_cast<quint32>(text.size())};
        bytes_.append(text);
        if (unused_ > 4096 && unused_ > bytes_.size() / 2)
            Compact();
    }
    void Erase(size_t first, size_t count) {
        for (size_t i = first; i < first + count; ++i)
            unused_ += spans_.at(i).length;
        const auto begin = spans_.begin() + static_cast<std::ptrdiff_t>(first);
        spans_.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
    }
    // Gives back what growing the block left unused.
    void Squeeze() { bytes_.squeeze(); }

private:
    struct Span {
        quint32 at = 0, length = 0;
    };
    void Compact() {
        QByteArray packed;
        packed.reserve(bytes_.size() - unused_);
        for (Span& span : spans_) {
            const quint32 at = static_cast<quint32>(packed.size());
            packed.append(bytes_.constData() + span.at, span.length);
            span.at = at;
        }
        bytes_ = std::move(packed);
        unused_ = 0;
    }

    QByteArray bytes_;
    std::vector<Span> spans_;
    qsizetype unused_ = 0; // bytes that no entry points at any more
};
