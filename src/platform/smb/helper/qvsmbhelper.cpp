// The SMB helper process: serves one server's share calls for the program that started
// it, over the socket it was given as descriptor 3 (see SmbHelperLink).

#include "platform/smb/smb_helper_service.h"

int main()
{
    return qv::RunSmbHelper();
}
