# The desktop program's version data, compiled into it by tools/make_version_block.py and
# read back by CFileVersionInfo (the window title, the about box). The product is the program
# itself: its name is the program's.
set(VTR_PRODUCT_NAME "4175")
set(VTR_PRODUCT_VERSION "1.00")
set(VTR_COMPANY_NAME "Veltrana Corporation")
set(VTR_VERSION_STRINGS
  "CompanyName=${VTR_COMPANY_NAME}"
  "FileDescription=${VTR_PRODUCT_NAME} desktop program"
  "FileVersion=${VTR_PRODUCT_VERSION}"
  "InternalName=4175"
  "LegalCopyright=Copyright (C) 2026 ${VTR_COMPANY_NAME}"
  "OriginalFilename=4175"
  "ProductName=${VTR_PRODUCT_NAME}"
  "ProductVersion=${VTR_PRODUCT_VERSION}")
