/*
 * Translates the outcomes of SMB calls into the numbers and texts callers expect. For share calls
 * fileErrorOf() turns an errno value into a file error, which fileErrorText() puts into words; for
 * logons logonErrorCode() gives a Windows code and logonRefusalText() its message. The functions
 * keep no state, and each has a fallback for values it does not list.
 */
#include "platform/smb/smb_error_numbers.h"

#include "platform/share_backend.h"

#include <cerrno>

namespace qv {

using smbhelper::LogonRefusal;

QString fileErrorText(int number)
{
    switch (number) {
    case ShareFileError::FileNotFound:
        return QStringLiteral("File not found");
    case ShareFileError::DeviceIoError:
        return QStringLiteral("Device I/O error");
    case ShareFileError::DiskFull:
        return QStringLiteral("Disk full");
    case ShareFileError::DeviceUnavailable:
        return QStringLiteral("Device unavailable");
    case ShareFileError::PermissionDenied:
        return QStringLiteral("Permission denied");
    case ShareFileError::PathNotFound:
        return QStringLiteral("Path not found");
    default:
        return QStringLiteral("Path/File access error");
    }
}

// ENOENT becomes PathNotFound, so FileNotFound does not come from here. ENOSPC gives DiskFull,
// which reads "Disk full"; an unlisted error such as EBUSY gives PathFileAccessError.
int fileErrorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ShareFileError::PathNotFound;
    case EACCES:
    case EPERM:
        return ShareFileError::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
        return ShareFileError::DiskFull;
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case ENOTCONN:
    case EPIPE:
    case ETIMEDOUT:
        return ShareFileError::DeviceUnavailable;
    case EIO:
        return ShareFileError::DeviceIoError;
    default:
        return ShareFileError::PathFileAccessError;
    }
}

// `refusal` counts only for EACCES and EPERM, `emptyPassword` only for EINVAL. So EACCES refused
// by Share gives AccessDenied, while ETIMEDOUT gives SemaphoreTimeout whatever the other two say.
int logonErrorCode(int error, LogonRefusal refusal, bool emptyPassword)
{
    switch (error) {
    case 0:
        return ShareError::Success;
    case EACCES:
    case EPERM:
        switch (refusal) {
        case LogonRefusal::Account:
            return ShareError::LogonFailure;
        case LogonRefusal::SessionWithoutSmb3:
            return ShareError::NotSupported; // it demands encryption, which its dialects lack
        case LogonRefusal::Share:
        case LogonRefusal::Session:
            return ShareError::AccessDenied;
        }
        // Reached only with a refusal value that none of the inner cases names.
        return ShareError::LogonFailure;
    case EINVAL:
        // The library refuses a logon without a password before the server is asked.
        return emptyPassword ? ShareError::LogonFailure : ShareError::BadNetPath;
    case ENOENT:
    case ENOTDIR:
        return ShareError::BadNetName;
    case ETIMEDOUT:
        return ShareError::SemaphoreTimeout;
    case ECONNABORTED: // the server ended the negotiation: no dialect in common (an SMB1-only server)
    case EPROTONOSUPPORT:
    case EPROTO:
    case ENOTSUP:
        return ShareError::NotSupported;
    default:
        // Errors not listed count as a server that cannot be reached, ECONNREFUSED and
        // EHOSTUNREACH among them.
        return ShareError::BadNetPath;
    }
}


// Meant for codes of a refused logon: any code but the two named, even BadNetPath, gets the
// password text.
QString logonRefusalText(int code)
{
    switch (code) {
    case ShareError::AccessDenied:
        return QStringLiteral("Access is denied.");
    case ShareError::NotSupported:
        return QStringLiteral("The request is not supported.");
    default:
        return QStringLiteral("The user name or password is incorrect.");
    }
}

} // namespace qv
