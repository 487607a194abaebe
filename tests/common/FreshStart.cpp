#include "FreshStart.h"

#include "core/ConverterLink.h"
#include "core/Globals.h"

#include <QDir>

FreshStart::FreshStart() : previousDir_(QDir::currentPath())
{
    EXPECT_TRUE(startDir.isValid());
    EXPECT_TRUE(QDir::setCurrent(startDir.path()));
    InitToolState();
    ResetSettingsAndState();
}

FreshStart::~FreshStart()
{
    SetSerialPortFactory(nullptr);
    QDir::setCurrent(previousDir_);
    InitToolState();
    ResetSettingsAndState();
}
