/*
 * Clears the root's pointer to an editor that is being destroyed.
 */
#include "panes/LPopupEdit.h"

#include "panes/LPaneRoot.h"

LPopupEdit::~LPopupEdit()
{
    if (m_root && m_root->GetActivePopupEdit() == this)
        m_root->SetActivePopupEdit(nullptr);
}
