// The framework in one include: application, windows, dialogs, data
// exchange, controls and the file dialog.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CButton.h"
#include "platform/framework/CComboBox.h"
#include "platform/framework/CDialog.h"
#include "platform/framework/CEdit.h"
#include "platform/framework/CFileDialog.h"
#include "platform/framework/CImageList.h"
#include "platform/framework/CListCtrl.h"
#include "platform/framework/CRect.h"
#include "platform/framework/CSliderCtrl.h"
#include "platform/framework/CStatic.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/CWnd.h"
#include "platform/framework/DataExchange.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/WinUser.h"
