#include "FolderView.h"

#include "SqlText.h"

namespace FolderView {

QString condition(const QString &alias, int grid, int uid)
{
    if (uid == 0)
        return QString();
    // Paths hold only digits and dots, so a path followed by "%" matches its own subtree and nothing else.
    return SqlText::sql(u" and exists (select 1 from task_fupermission vfu, task_folders vtf where vfu.objgr=%1.objgr "
                        u"and vtf.objgr=%1.objgr and vtf.tfid=vfu.tfid and vfu.grid=%2 and vfu.uid=%3 and "
                        u"vfu.fudeleted=0 and vtf.tfdeleted=0 and %1.tfpath like concat(vtf.tfpath,'%'))",
                        {SqlText::raw(alias), grid, uid});
}

} // namespace FolderView
