#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "RemoteConsoleKit/Storage/DataFile.h"

namespace vintrel {

// Where the console keeps its paired Macs.
class PairedMacStoring {
public:
    virtual ~PairedMacStoring() = default;
    virtual std::vector<PairedMac> load() const = 0;
    virtual void save(const std::vector<PairedMac>& macs) const = 0;
};

// "paired-macs.json" in the console's data folder: one JSON array.
class FilePairedMacStore : public PairedMacStoring {
public:
    // `now` names a file that has to be moved aside; the system clock by default.
    explicit FilePairedMacStore(const std::string& directory, std::function<Date()> now = {});

    const std::string& path() const { return file_.path(); }

    // An empty list when there is no file; UnreadableFileError for a file
    // that could not be used. A file that does not decode has been moved
    // aside before this is thrown, so that saving the list the console goes
    // on with cannot erase the keys the file still holds; one that is still
    // in place blocks saving until a load succeeds.
    std::vector<PairedMac> load() const override;
    // Throws privateFile::FileError or EncodingError, and UnreadableFileError
    // while an unusable file is in place; the old file stays.
    void save(const std::vector<PairedMac>& macs) const override;

private:
    DataFile<std::vector<PairedMac>> file_;
    std::function<Date()> now_;
};

}  // namespace vintrel
