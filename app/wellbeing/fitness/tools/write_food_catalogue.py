#!/usr/bin/env python3
"""Writes the Fitness page's food catalogue, assets/fitness/foods_across_50_diets.json.

The catalogue that ships with the product (foods across fifty diets, from its source volumes)
is made outside this repository. In its place the build writes this smaller one, written by
hand for it: the everyday foods of fifteen well-known eating patterns, grouped as each pattern
commonly groups them. It is a list of foods to mix meals from, not a nutrition source, and it
says so in its "sourceVolumes".

usage: write_food_catalogue.py OUTPUT
"""
import json
import os
import sys

# Diet id: {category: [food names]}. A food met in several diets or categories is one food.
DIETS = {
    "mediterranean": {
        "Vegetables": ["Tomato", "Cucumber", "Eggplant", "Zucchini", "Spinach", "Red onion", "Artichoke hearts"],
        "Fruits": ["Orange", "Fig", "Grapes", "Lemon", "Pomegranate"],
        "Grains": ["Whole wheat bread", "Bulgur", "Farro", "Brown rice"],
        "Legumes": ["Chickpeas", "Lentils", "White beans"],
        "Proteins": ["Salmon", "Sardines", "Chicken breast", "Eggs"],
        "Dairy": ["Greek yogurt", "Feta cheese"],
        "Fats and nuts": ["Olive oil", "Almonds", "Walnuts", "Olives", "Tahini"],
    },
    "dash": {
        "Vegetables": ["Broccoli", "Carrots", "Spinach", "Sweet potato", "Green beans"],
        "Fruits": ["Banana", "Apple", "Blueberries", "Orange", "Melon"],
        "Grains": ["Oats", "Brown rice", "Whole wheat pasta", "Whole wheat bread", "Quinoa"],
        "Proteins": ["Chicken breast", "Turkey breast", "Cod", "Eggs", "Black beans"],
        "Dairy": ["Low-fat milk", "Plain yogurt", "Cottage cheese"],
        "Nuts and seeds": ["Unsalted almonds", "Sunflower seeds", "Peanut butter (natural)"],
    },
    "vegetarian": {
        "Vegetables": ["Bell pepper", "Mushrooms", "Kale", "Cauliflower", "Tomato", "Red onion"],
        "Fruits": ["Apple", "Mango", "Strawberries", "Pear"],
        "Grains": ["Oats", "Quinoa", "Barley", "Whole wheat bread", "Basmati rice"],
        "Proteins": ["Eggs", "Tofu", "Lentils", "Chickpeas", "Kidney beans", "Halloumi cheese"],
        "Dairy": ["Milk", "Greek yogurt", "Cheddar cheese", "Paneer"],
        "Fats and nuts": ["Cashews", "Walnuts", "Avocado", "Olive oil"],
    },
    "vegan": {
        "Vegetables": ["Kale", "Broccoli", "Sweet potato", "Carrots", "Bok choy", "Beetroot"],
        "Fruits": ["Banana", "Blueberries", "Dates", "Apple", "Kiwi"],
        "Grains": ["Oats", "Quinoa", "Brown rice", "Buckwheat groats", "Rye bread"],
        "Proteins": ["Tofu", "Tempeh", "Edamame", "Lentils", "Black beans", "Chickpeas", "Seitan (wheat gluten)"],
        "Plant milks": ["Soy milk", "Oat milk", "Almond milk"],
        "Fats and seeds": ["Chia seeds", "Flaxseed", "Hemp seeds", "Peanut butter (natural)", "Avocado", "Tahini"],
    },
    "pescatarian": {
        "Seafood": ["Salmon", "Tuna", "Shrimp", "Mussels", "Trout", "Cod", "Scallops"],
        "Vegetables": ["Asparagus", "Spinach", "Zucchini", "Cherry tomatoes", "Green beans"],
        "Fruits": ["Lemon", "Orange", "Mango", "Pineapple"],
        "Grains": ["Brown rice", "Quinoa", "Couscous", "Whole wheat pasta"],
        "Others": ["Eggs", "Greek yogurt", "Olive oil", "Avocado"],
    },
    "keto": {
        "Proteins": ["Eggs", "Salmon", "Chicken thighs", "Beef steak", "Pork belly", "Sardines"],
        "Low-carb vegetables": ["Cauliflower", "Zucchini", "Spinach", "Broccoli", "Asparagus", "Cabbage"],
        "Fats": ["Butter", "Olive oil", "Coconut oil", "Avocado", "Heavy cream"],
        "Dairy": ["Cheddar cheese", "Mozzarella cheese", "Cream cheese"],
        "Nuts and seeds": ["Macadamia nuts", "Pecans", "Walnuts", "Chia seeds"],
        "Berries": ["Raspberries", "Blackberries", "Strawberries"],
    },
    "paleo": {
        "Proteins": ["Beef steak", "Chicken breast", "Salmon", "Eggs", "Lamb chops", "Turkey breast"],
        "Vegetables": ["Sweet potato", "Carrots", "Broccoli", "Kale", "Bell pepper", "Butternut squash"],
        "Fruits": ["Apple", "Banana", "Blueberries", "Orange", "Pineapple"],
        "Nuts and seeds": ["Almonds", "Cashews", "Pumpkin seeds", "Hazelnuts"],
        "Fats": ["Olive oil", "Avocado", "Coconut oil"],
    },
    "gluten_free": {
        "Grains": ["Brown rice", "Quinoa", "Buckwheat groats", "Millet", "Corn tortillas", "Gluten-free oats"],
        "Proteins": ["Chicken breast", "Eggs", "Salmon", "Lentils", "Tofu", "Black beans"],
        "Vegetables": ["Potato", "Sweet potato", "Spinach", "Tomato", "Green beans", "Carrots"],
        "Fruits": ["Banana", "Apple", "Grapes", "Mango"],
        "Dairy": ["Milk", "Plain yogurt", "Cheddar cheese"],
    },
    "nordic": {
        "Grains": ["Rye bread", "Oats", "Barley"],
        "Fish": ["Herring", "Salmon", "Mackerel", "Cod"],
        "Vegetables": ["Cabbage", "Beetroot", "Carrots", "Potato", "Kale", "Turnip"],
        "Berries": ["Lingonberries", "Blueberries", "Raspberries", "Sea buckthorn berries"],
        "Dairy": ["Skyr", "Kefir", "Low-fat milk"],
        "Fats": ["Rapeseed oil", "Walnuts"],
    },
    "japanese": {
        "Staples": ["Short-grain rice", "Soba noodles", "Udon noodles"],
        "Seafood": ["Salmon", "Tuna", "Mackerel", "Shrimp"],
        "Soy foods": ["Tofu", "Miso paste", "Edamame", "Natto"],
        "Vegetables": ["Daikon radish", "Shiitake mushrooms", "Spinach", "Seaweed (nori)", "Cucumber", "Bok choy"],
        "Others": ["Eggs", "Sesame seeds", "Green tea"],
    },
    "mexican": {
        "Staples": ["Corn tortillas", "Black beans", "Pinto beans", "Brown rice"],
        "Vegetables": ["Tomato", "Jalapeño", "Red onion", "Bell pepper", "Corn", "Zucchini"],
        "Fruits": ["Avocado", "Lime", "Mango", "Papaya"],
        "Proteins": ["Chicken breast", "Eggs", "Beef mince", "Shrimp"],
        "Dairy": ["Queso fresco", "Sour cream"],
        "Herbs and seeds": ["Cilantro", "Pumpkin seeds"],
    },
    "indian_vegetarian": {
        "Lentils and beans": ["Red lentils", "Chickpeas", "Mung beans", "Kidney beans", "Split peas"],
        "Grains": ["Basmati rice", "Whole wheat flatbread", "Millet"],
        "Vegetables": ["Cauliflower", "Spinach", "Potato", "Okra", "Eggplant", "Green peas", "Tomato"],
        "Dairy": ["Paneer", "Plain yogurt", "Ghee", "Milk"],
        "Fruits": ["Mango", "Banana", "Guava"],
        "Spices and nuts": ["Cashews", "Peanuts", "Coconut", "Sesame seeds"],
    },
    "flexitarian": {
        "Plant proteins": ["Lentils", "Chickpeas", "Tofu", "Black beans", "Peanut butter (natural)"],
        "Occasional meat and fish": ["Chicken breast", "Salmon", "Turkey breast", "Tuna"],
        "Vegetables": ["Broccoli", "Carrots", "Bell pepper", "Mushrooms", "Spinach"],
        "Fruits": ["Apple", "Banana", "Berries", "Orange"],
        "Grains": ["Oats", "Quinoa", "Whole wheat pasta", "Brown rice"],
        "Dairy": ["Milk", "Greek yogurt", "Eggs"],
    },
    "low_fodmap": {
        "Proteins": ["Chicken breast", "Eggs", "Firm tofu", "Salmon", "Beef steak"],
        "Vegetables": ["Carrots", "Zucchini", "Spinach", "Potato", "Bell pepper", "Cucumber", "Eggplant"],
        "Fruits": ["Orange", "Kiwi", "Strawberries", "Pineapple", "Grapes"],
        "Grains": ["Brown rice", "Quinoa", "Gluten-free oats", "Sourdough spelt bread"],
        "Dairy": ["Lactose-free milk", "Cheddar cheese", "Lactose-free yogurt"],
        "Nuts and seeds": ["Macadamia nuts", "Peanuts", "Pumpkin seeds", "Walnuts"],
    },
    "dairy_free": {
        "Proteins": ["Chicken breast", "Eggs", "Lentils", "Salmon", "Tofu", "Turkey breast"],
        "Vegetables": ["Broccoli", "Kale", "Sweet potato", "Carrots", "Tomato"],
        "Fruits": ["Banana", "Apple", "Blueberries", "Orange"],
        "Grains": ["Oats", "Brown rice", "Quinoa", "Whole wheat bread"],
        "Milk alternatives": ["Oat milk", "Soy milk", "Almond milk", "Coconut yogurt"],
        "Fats": ["Olive oil", "Avocado", "Almond butter"],
    },
}

# A food phrase (its expansion key) and the more basic food that is added beside it.
BASIC_FOOD_EXPANSION = {
    "greek yogurt": "Plain yogurt",
    "low fat milk": "Milk",
    "lactose free milk": "Milk",
    "unsalted almonds": "Almonds",
    "almond butter": "Almonds",
    "firm tofu": "Tofu",
    "chicken thighs": "Chicken",
    "chicken breast": "Chicken",
    "gluten free oats": "Oats",
    "red lentils": "Lentils",
    "cherry tomatoes": "Tomato",
}

SOURCE_VOLUMES = ["A stand-in list of everyday foods written for this build; not a nutrition source."]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    catalogue = {
        "dietCount": len(DIETS),
        "sourceVolumes": SOURCE_VOLUMES,
        "basicFoodExpansion": BASIC_FOOD_EXPANSION,
        "diets": [{"id": diet, "categories": categories} for diet, categories in DIETS.items()],
    }
    target = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    pending = target + ".pending"
    with open(pending, "w", encoding="utf-8") as out:
        out.write(json.dumps(catalogue, ensure_ascii=False, indent=1) + "\n")
    os.replace(pending, target)


if __name__ == "__main__":
    main()
