"""A small deterministic glTF 2.0 writer for the model generator: flat-shaded meshes with vertex colours,
a node tree, one vertex-colour material per kind of surface, rigid animations, written as .glb. The same
calls always give the same bytes: numbers are rounded before packing and the JSON is written with sorted
keys.

Models are described in the game's left-handed axes (x right, y up, z forward; a face's vertices turn so
that (b - a) x (c - a) points out of it) and written right-handed as glTF wants: x mirrored, rotations
(x, y, z, w) as (x, -y, -z, w), triangles turned round. The engine's reader undoes exactly that."""
import json
import math
import struct


def r5(x):
    v = round(x, 5)
    return 0.0 if v == 0 else v


def quat_axis(axis, degrees):
    """A rotation as [x, y, z, w] about axis "x", "y" or "z"."""
    h = math.radians(degrees) / 2
    q = [0.0, 0.0, 0.0, math.cos(h)]
    q["xyz".index(axis)] = math.sin(h)
    return [r5(v) for v in q]


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [r5(aw * bx + ax * bw + ay * bz - az * by), r5(aw * by - ax * bz + ay * bw + az * bx),
            r5(aw * bz + ax * by - ay * bx + az * bw), r5(aw * bw - ax * bx - ay * by - az * bz)]


def mirrored(q):
    return [r5(q[0]), r5(-q[1]), r5(-q[2]), r5(q[3])]


def hexcol(c):
    c = c.lstrip("#")
    return (int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16), 255)


class Mesh:
    """Triangles with flat normals and a colour per face."""

    def __init__(self, uv=False):
        # uv: faces carry texture coordinates, each quad the whole texture (a suit's, say).
        self.pos, self.nrm, self.col, self.idx, self.uv = [], [], [], [], []
        self.has_uv = uv

    def tri(self, a, b, c, colour, uvs=((0, 0), (0, 0), (0, 0))):
        ux, uy, uz = (b[i] - a[i] for i in range(3))
        vx, vy, vz = (c[i] - a[i] for i in range(3))
        n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
        ln = math.sqrt(sum(v * v for v in n))
        if ln == 0:
            raise ValueError("a triangle with no area at %s, %s, %s" % (a, b, c))
        n = tuple(v / ln for v in n)
        base = len(self.pos)
        for p, t in zip((a, b, c), uvs):
            self.pos.append(tuple(r5(v) for v in p))
            self.nrm.append(tuple(r5(v) for v in n))
            self.col.append(colour)
            self.uv.append(t)
        self.idx += [base, base + 1, base + 2]

    def quad(self, a, b, c, d, colour):
        self.tri(a, b, c, colour, ((0, 0), (0, 1), (1, 1)))
        self.tri(a, c, d, colour, ((0, 0), (1, 1), (1, 0)))

    def box(self, centre, size, colour, top=None):
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        col = hexcol(colour) if isinstance(colour, str) else colour
        tcol = hexcol(top) if isinstance(top, str) else (top or col)
        p = [(cx + sx * hx, cy + sy * hy, cz + sz * hz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        # p index = (sx>0)*4 + (sy>0)*2 + (sz>0)
        self.quad(p[4], p[6], p[7], p[5], col)  # +x
        self.quad(p[0], p[1], p[3], p[2], col)  # -x
        self.quad(p[2], p[3], p[7], p[6], tcol)  # +y
        self.quad(p[0], p[4], p[5], p[1], col)  # -y
        self.quad(p[1], p[5], p[7], p[3], col)  # +z
        self.quad(p[0], p[2], p[6], p[4], col)  # -z

    def cylinder(self, centre, radius, length, axis, colour, segments=12, radius2=None, caps=True):
        """Along axis ("x", "y", "z"); radius2 makes a cone or frustum at the + end."""
        col = hexcol(colour) if isinstance(colour, str) else colour
        r2 = radius if radius2 is None else radius2
        ai = "xyz".index(axis)
        u, v = {0: (1, 2), 1: (2, 0), 2: (0, 1)}[ai]

        def point(angle, end, r):
            p = list(centre)
            p[ai] += end * length / 2
            p[u] += r * math.cos(angle)
            p[v] += r * math.sin(angle)
            return tuple(p)

        for i in range(segments):
            a0 = 2 * math.pi * i / segments
            a1 = 2 * math.pi * (i + 1) / segments
            # A pointed end is one triangle a segment: the quad's second half would have no area, and a
            # zero-length normal, which readers reject or draw as a line.
            if r2 == 0:
                self.tri(point(a0, -1, radius), point(a1, -1, radius), point(a0, 1, 0), col)
            elif radius == 0:
                self.tri(point(a0, -1, 0), point(a1, 1, r2), point(a0, 1, r2), col)
            else:
                self.quad(point(a0, -1, radius), point(a1, -1, radius), point(a1, 1, r2), point(a0, 1, r2), col)
            if caps:
                c0 = list(centre)
                c0[ai] -= length / 2
                c1 = list(centre)
                c1[ai] += length / 2
                if radius > 0:
                    self.tri(tuple(c0), point(a1, -1, radius), point(a0, -1, radius), col)
                if r2 > 0:
                    self.tri(tuple(c1), point(a0, 1, r2), point(a1, 1, r2), col)

    def sphere(self, centre, radii, colour, rings=6, segments=10):
        col = hexcol(colour) if isinstance(colour, str) else colour
        rx, ry, rz = radii if isinstance(radii, (list, tuple)) else (radii,) * 3

        def point(i, j):
            th = math.pi * i / rings
            ph = 2 * math.pi * j / segments
            return (centre[0] + rx * math.sin(th) * math.cos(ph), centre[1] + ry * math.cos(th),
                    centre[2] + rz * math.sin(th) * math.sin(ph))

        for i in range(rings):
            for j in range(segments):
                a, b, c, d = point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)
                if i == 0:
                    self.tri(a, c, b, col)
                elif i == rings - 1:
                    self.tri(a, d, b, col)
                else:
                    self.quad(a, d, c, b, col)

    def empty(self):
        return not self.idx


class Model:
    def __init__(self):
        self.nodes = []
        self.meshes = []
        self.animations = []
        self.materials = [{"name": "paint", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1],
                                                                     "metallicFactor": 0, "roughnessFactor": 1}},
                          {"name": "glow", "extensions": {"KHR_materials_unlit": {}},
                           "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1]}}]

    def add_material(self, material):
        """A further material (a dict as glTF writes it); its index for node(material=...)."""
        self.materials.append(material)
        return len(self.materials) - 1

    def node(self, name, parent=None, t=None, r=None, s=None, mesh=None, glow=False, material=None):
        n = {"name": name}
        if t:
            n["translation"] = [r5(-t[0]), r5(t[1]), r5(t[2])]
        if r:
            n["rotation"] = mirrored(r)
        if s:
            n["scale"] = [r5(v) for v in s]
        if mesh is not None and not mesh.empty():
            self.meshes.append((mesh, material if material is not None else (1 if glow else 0)))
            n["mesh"] = len(self.meshes) - 1
        self.nodes.append(n)
        index = len(self.nodes) - 1
        if parent is not None:
            self.nodes[parent].setdefault("children", []).append(index)
        return index

    def clip(self, name, channels):
        """channels: [(node index, "rotation"|"translation"|"scale", [(time, value), ...], step?)]."""
        self.animations.append((name, channels))

    def glb(self):
        bin_ = bytearray()
        views, accessors = [], []

        def add(data, count, type_, ctype, target=None, normalized=False, minmax=None):
            while len(bin_) % 4:
                bin_.append(0)
            views.append({"buffer": 0, "byteOffset": len(bin_), "byteLength": len(data)})
            if target:
                views[-1]["target"] = target
            bin_.extend(data)
            a = {"bufferView": len(views) - 1, "componentType": ctype, "count": count, "type": type_}
            if normalized:
                a["normalized"] = True
            if minmax:
                a["min"], a["max"] = minmax
            accessors.append(a)
            return len(accessors) - 1

        meshes = []
        for m, material in self.meshes:
            flat = [r5(v) for p in m.pos for v in (-p[0], p[1], p[2])]
            mins = [min(flat[i::3]) for i in range(3)]
            maxs = [max(flat[i::3]) for i in range(3)]
            pa = add(struct.pack("<%df" % len(flat), *flat), len(m.pos), "VEC3", 5126, 34962, minmax=(mins, maxs))
            nf = [r5(v) for n in m.nrm for v in (-n[0], n[1], n[2])]
            na = add(struct.pack("<%df" % len(nf), *nf), len(m.nrm), "VEC3", 5126, 34962)
            cf = [v for c in m.col for v in c]
            ca = add(struct.pack("<%dB" % len(cf), *cf), len(m.col), "VEC4", 5121, 34962, normalized=True)
            attributes = {"POSITION": pa, "NORMAL": na, "COLOR_0": ca}
            if m.has_uv:
                # glTF's v runs down the image.
                uf = [r5(v) for t in m.uv for v in (t[0], 1 - t[1])]
                attributes["TEXCOORD_0"] = add(struct.pack("<%df" % len(uf), *uf), len(m.uv), "VEC2", 5126, 34962)
            wide = len(m.pos) > 65535
            turned = [m.idx[t + k] for t in range(0, len(m.idx), 3) for k in (0, 2, 1)]
            ia = add(struct.pack("<%d%s" % (len(turned), "I" if wide else "H"), *turned), len(turned), "SCALAR",
                     5125 if wide else 5123, 34963)
            meshes.append({"primitives": [{"attributes": attributes,
                                           "indices": ia, "material": material}]})
        animations = []
        for name, channels in self.animations:
            samplers, chans = [], []
            for node, path, keys, step in channels:
                times = [r5(k[0]) for k in keys]
                if path == "rotation":
                    values = [v for k in keys for v in mirrored(k[1])]
                elif path == "translation":
                    values = [r5(v) for k in keys for v in (-k[1][0], k[1][1], k[1][2])]
                else:
                    values = [r5(v) for k in keys for v in k[1]]
                ti = add(struct.pack("<%df" % len(times), *times), len(times), "SCALAR", 5126,
                         minmax=([times[0]], [times[-1]]))
                vi = add(struct.pack("<%df" % len(values), *values), len(keys), "VEC4" if path == "rotation" else "VEC3",
                         5126)
                samplers.append({"input": ti, "output": vi, "interpolation": "STEP" if step else "LINEAR"})
                chans.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
            animations.append({"name": name, "channels": chans, "samplers": samplers})
        roots = [i for i in range(len(self.nodes)) if not any(i in n.get("children", []) for n in self.nodes)]
        doc = {"asset": {"version": "2.0", "generator": "motocombat modelgen"}, "scene": 0,
               "scenes": [{"nodes": roots}], "nodes": self.nodes, "materials": self.materials,
               "buffers": [{"byteLength": len(bin_)}], "bufferViews": views, "accessors": accessors}
        if meshes:
            doc["meshes"] = meshes
        if animations:
            doc["animations"] = animations
        if any("extensions" in m for m in self.materials):
            doc["extensionsUsed"] = ["KHR_materials_unlit"]
        js = json.dumps(doc, sort_keys=True, separators=(",", ":")).encode()
        while len(js) % 4:
            js += b" "
        while len(bin_) % 4:
            bin_.append(0)
        total = 12 + 8 + len(js) + 8 + len(bin_)
        return (b"glTF" + struct.pack("<II", 2, total) + struct.pack("<I", len(js)) + b"JSON" + js +
                struct.pack("<I", len(bin_)) + b"BIN\x00" + bytes(bin_))
