#pragma once

#include "platform/smb/smb_helper_protocol.h"

#include <QString>

namespace qv {

// The numbers the SMB share road gives its callers, all in one place: the file errors of
// share calls (ShareFileError) with their texts, and the Windows codes of logons
// (ShareError).

// The text of a file error number.
QString fileErrorText(int number);

// The file error number of a client library error (errno), for calls that tell them apart.
int fileErrorOf(int error);

// The Windows code of a logon check the helper answered with the library error `error`
// (0 when the logon worked), refused by `refusal`; `emptyPassword` when none was given.
int logonErrorCode(int error, smbhelper::LogonRefusal refusal, bool emptyPassword);

// What a call says while the server refuses the logon with `code`.
QString logonRefusalText(int code);

} // namespace qv
