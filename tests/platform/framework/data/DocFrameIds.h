// Ids of the document and frame tests' resources (DocFrame.rc).
#pragma once
#define IDR_DOCFRAME 128
#define IDR_DOCFRAME_PLAIN 129
#define ID_DOC_GRID 32771
#define ID_DOC_PLAY 32772
#define ID_DOC_NOHANDLER 32773
#define ID_DOC_APPONLY 32774
#define IDS_DOC_NEWNAME 61206
#define IDD_DOCFRAME_WAIT 200
