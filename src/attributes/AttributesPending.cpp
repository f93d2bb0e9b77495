// Operations of attributes, not built yet, called by their names; each does nothing until the attributes subsystem replaces it.
#include "Mainunit.h"

// The four attribute lists of the current object
void TFormMain::LoadMainAttrList() {}
void TFormMain::LoadAddressAttrList() {}
void TFormMain::LoadChannelAttrList() {}
void TFormMain::LoadExtraAttrList() {}
// The default attributes that an object type brings
bool TFormMain::HasTypeAttrs(int objgr, const QString &tskid, const QString &typeId)
{
    Q_UNUSED(objgr); Q_UNUSED(tskid); Q_UNUSED(typeId);
    return false;
}
void TFormMain::DeleteTypeAttrs(int objgr, const QString &tskid, const QString &typeId)
{
    Q_UNUSED(objgr); Q_UNUSED(tskid); Q_UNUSED(typeId);
}
bool TFormMain::AddTypeMainAttrs(bool noRefresh, int objgr, const QString &typeId, const QString &tskid)
{
    Q_UNUSED(noRefresh); Q_UNUSED(objgr); Q_UNUSED(typeId); Q_UNUSED(tskid);
    return false;
}
bool TFormMain::AddTypeExtraAttrs(bool noRefresh, int objgr, const QString &typeId, const QString &tskid)
{
    Q_UNUSED(noRefresh); Q_UNUSED(objgr); Q_UNUSED(typeId); Q_UNUSED(tskid);
    return false;
}
bool TFormMain::AddTypeAddressAttrs(bool noRefresh, int objgr, const QString &typeId, const QString &tskid)
{
    Q_UNUSED(noRefresh); Q_UNUSED(objgr); Q_UNUSED(typeId); Q_UNUSED(tskid);
    return false;
}
bool TFormMain::AddTypeChannelAttrs(bool noRefresh, int objgr, const QString &typeId, const QString &tskid)
{
    Q_UNUSED(noRefresh); Q_UNUSED(objgr); Q_UNUSED(typeId); Q_UNUSED(tskid);
    return false;
}
