/*
 * Writes only the picture index as text, leaving out the base time.
 */
#include "engine/media/CCgrPosValue.h"

CString CCgrPosValue::Format() const
{
    CString text;
    text.Format("cogr_clientcount(%d)", m_PictureIndex);
    return text;
}
