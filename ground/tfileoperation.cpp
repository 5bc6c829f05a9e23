/*
 * Makes shared operation pointers known to Qt's meta-type system.
 */
#include "ground/tfileoperation.h"

void registerFileOperationMetaTypes()
{
    qRegisterMetaType<std::shared_ptr<TFileOperation>>("std::shared_ptr<TFileOperation>");
}
