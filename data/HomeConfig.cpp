/*
 * Maps the packet fields of a home building row onto its members, most of them lists.
 */
#include "data/HomeConfig.h"

HomeConfig* HomeConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<HomeConfig>(amf);
}

const RowReader<HomeConfig>& HomeConfig::reader() {
    using F = Fields<HomeConfig>;
    using H = HomeConfig;
    // The kind given to a list entry sets how its elements are read. It has to agree with the
    // element type noted at the member, since ListField itself does not show the type.
    static const RowReader<HomeConfig> instance{
        F::integer("gid", &H::id),
        F::integer("type", &H::type),
        F::integer("enable", &H::enable),
        F::list("x", FieldKind::IntegerList, &H::x),
        F::list("y", FieldKind::IntegerList, &H::y),
        F::list("width", FieldKind::IntegerList, &H::width),
        F::list("height", FieldKind::IntegerList, &H::height),
        F::list("colors", FieldKind::IntegerList, &H::colors),
        F::list("image", FieldKind::StringList, &H::image),
        F::list("bimage", FieldKind::StringList, &H::bimage),
        F::text("buttonAction", &H::buttonAction),
    };
    return instance;
}
