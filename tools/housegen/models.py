"""Which model (assets/models/<name>.glb, made by tools/models) each object of the house
shows instead of its box. The house's description stays as it is; attach() runs over
the scene before it is written. A model fills the unit box, so an object scaled to its
box shows the model at that size; an item at scale 1 with a sized collider gets that
size as its scale and a unit collider, the same body as before. Colliders stay boxes.
"""

# object name: model
MODELS = {
    "Bed": "Bed", "Bed Head": "BedHead", "Wardrobe": "Wardrobe", "Dresser": "Dresser",
    "Kitchen Counter": "Counter", "Kitchen Table": "Table", "Sofa": "Sofa", "Sideboard": "Sideboard",
    "Crates": "Crates", "Camera Body": "SecurityCamera", "Padlock": "Padlock",
    "Red Key": "KeyRed", "Green Key": "KeyGreen", "Blue Key": "KeyBlue", "White Key": "KeyWhite",
    "Living Room Key": "KeyIron", "Hall Key": "KeyIron", "Box": "Box", "Bottle": "Bottle", "Book": "Book",
    # The puzzle chain's things, by the names the house gives them.
    "Pistol": "Pistol", "Bullets": "Bullets", "Hammer": "Hammer", "Rod": "Rod", "Electric Handle": "ElectricHandle",
    "Electric Panel": "ElectricPanel", "Fan": "Fan", "Ceiling Fan": "Fan", "Coin": "Coin", "Drink": "Drink",
    "Dispenser": "Dispenser", "Drink Dispenser": "Dispenser", "Keypad": "Keypad", "Cage": "Cage",
    "Paper Note": "PaperNote", "Note": "PaperNote", "Eye": "Eye",
}
# Objects whose names end so: every door's leaf and handle.
SUFFIXES = {" Leaf": "DoorLeaf", " Handle": "DoorHandle"}

# Furniture the boxes did not have: (name, model, centre, size, yaw), solid like the rest.
EXTRA = [
    ("Kitchen Chair North", "Chair", (5.2, 0.475, 12.75), (0.45, 0.95, 0.45), 180),
    ("Kitchen Chair South", "Chair", (5.8, 0.475, 11.25), (0.45, 0.95, 0.45), 0),
]


def model_for(name):
    # An item's look is its child "<item> Model", scaled to the item's size.
    if name.endswith(" Model") and name[:-len(" Model")] in MODELS:
        return MODELS[name[:-len(" Model")]]
    if name in MODELS:
        return MODELS[name]
    for suffix, model in SUFFIXES.items():
        if name.endswith(suffix):
            return model
    return None


def attach_object(o):
    model = model_for(o.get("name", ""))
    comps = o.get("components", [])
    mf = next((c for c in comps if c["type"] == "MeshFilter"), None)
    if model and mf and mf.get("mesh") in ("Cube", "Cylinder"):
        if mf["mesh"] == "Cylinder" and "scale" in o:
            o["scale"][1] *= 2  # the built-in cylinder is 2 high, a model fills the unit box
        mf["mesh"] = model
        for c in comps:
            if c["type"] == "MeshRenderer":
                c.pop("material", None)  # the model's own materials
        scale = o.get("scale", [1, 1, 1])
        box = next((c for c in comps if c["type"] == "BoxCollider"), None)
        if scale == [1, 1, 1] and box and "size" in box:
            size = box["size"]
            o["scale"] = list(size)
            box["size"] = [1, 1, 1]
            if "center" in box:
                box["center"] = [round(c / s, 4) if s else 0 for c, s in zip(box["center"], size)]
    for child in o.get("children", []):
        attach_object(child)


def extra_furniture():
    """In the house's own coordinates, like the rest of its furniture."""
    return [{"name": name, "position": list(centre), "rotation": [0, yaw, 0], "scale": list(size),
             "components": [{"type": "MeshFilter", "mesh": model}, {"type": "MeshRenderer"}, {"type": "BoxCollider"}]}
            for name, model, centre, size, yaw in EXTRA]


# The house is not statically batched: merged per cell, each batch takes the torch and its
# shadow over a whole room and loses the near-to-far order of its parts, and the frame gets
# slower (bench/render), while culling by boxes and by the fog keeps the draws within budget.
def attach(scene):
    for o in scene.get("objects", []):
        attach_object(o)
    return scene
