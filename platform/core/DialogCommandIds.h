/* The command ids of the standard dialog buttons, which are also the answers
   of a message box. Plain #define lines only: the resource scripts read this
   file through ResourceDefs.h. */
#ifndef VEL_DIALOG_COMMAND_IDS_H
#define VEL_DIALOG_COMMAND_IDS_H

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9

#endif
