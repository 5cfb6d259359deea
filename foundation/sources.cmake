# The value library stands on ICU alone.
list(APPEND ZV_FLOOR_LIBS ICU::i18n ICU::uc ICU::data)
