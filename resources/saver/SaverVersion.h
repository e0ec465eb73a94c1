// Identity of the saver program: the version values by which the editor and
// the saver tell a screen saver of ours from any other, and the title text
// that the export overwrites in every copy. The saver's resource script
// builds its version block and its title string from these, and the code
// that checks or rewrites a saver file compares with the same macros.
// Plain ASCII only: the resource compiler reads this file unconverted, so
// the half-width katakana of the product name are written as their code
// page 932 bytes.
#pragma once

// The description this saver carries, and the other one that the check of a
// saver file accepts as well.
#define SAVER_FILE_DESCRIPTION "Velmoria Screen Saver Application"
#define SAVER_FILE_DESCRIPTION_ACCEPTED "Project Screen Saver Application"

// "Screen Saver  ｱﾌﾟﾘｹｰｼｮﾝ": two blanks, then nine half-width katakana.
#define SAVER_PRODUCT_NAME "Screen Saver  \xB1\xCC\xDF\xD8\xB9\xB0\xBC\xAE\xDD"

// Where the values stand in the version block (language 0x411, code page
// 1200).
#define SAVER_VERSION_LANGUAGE 0x411
#define SAVER_VERSION_CODEPAGE 1200
#define SAVER_VERSION_FILE_DESCRIPTION_KEY "\\StringFileInfo\\041104b0\\FileDescription"
#define SAVER_VERSION_PRODUCT_NAME_KEY "\\StringFileInfo\\041104b0\\ProductName"

// String 1, the title that the screen-saver control panel lists: a
// placeholder of exactly 77 characters (35 of text, 41 blanks and "z") that
// the export overwrites in place with the saver's name, so its length and
// content must never change.
#define SAVER_TITLE_PLACEHOLDER_LENGTH 77
#define SAVER_TITLE_PLACEHOLDER                                                                    \
    "noset not change this text tamrovi."                                                          \
    "                                         "                                                    \
    "z"
