/*
 * Builds service errors along with their text. The text is made once, in the constructor, so
 * what() only returns a stored string and has nothing to allocate.
 */
#include "RemoteConsoleKit/Account/CloudError.h"

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

namespace {

std::string describe(CloudError::Kind kind, int status, const std::string& code) {
    switch (kind) {
    case CloudError::Kind::refused:
        // With 403 and "forbidden" the bracket reads (403, forbidden).
        return "The account service refused the request (" + decimalText(static_cast<std::int64_t>(status)) + ", " +
               code + ").";
    case CloudError::Kind::unauthenticated: return "The account service no longer accepts this session.";
    case CloudError::Kind::invalidResponse: return "The account service sent an answer that could not be read.";
    case CloudError::Kind::resyncRequired: return "The account service asks for the records to be read again.";
    }
    return "Account service error.";
}

}  // namespace

// describe reads the members, as code is already moved from; this needs code_ declared before
// description_.
CloudError::CloudError(Kind kind, int status, std::string code)
    : kind_(kind), status_(status), code_(std::move(code)), description_(describe(kind_, status_, code_)) {}

CloudError CloudError::refused(int status, std::string code) { return CloudError(Kind::refused, status, std::move(code)); }

}  // namespace vintrel
