// The host's own chooser for a file to open, where it has one (the page's file input in the browser). A chosen
// file arrives the way a dropped one does: a "file:" text event naming a copy of it.
#pragma once

namespace sq {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The device is worked by touch: there is no keyboard shortcut or dragging of files to offer.
    virtual bool TouchFirst() const = 0;
    virtual void Open() = 0;

    // The installed one; null where the host has none (the desktop, where files are dropped on the window).
    static FilePicker* Current();
    // Returns the previous one.
    static FilePicker* Install(FilePicker* picker);
};

// The page's hidden file input (src/platform/web/).
class BrowserFilePicker : public FilePicker {
public:
    bool TouchFirst() const override;
    void Open() override;
};

}  // namespace sq
